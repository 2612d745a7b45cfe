// The resource manifest and its copy batch for a fixture: a sheet with two imports, pictures and fonts.

#include "OV/GP/MemoryStorage.h"
#include "OV/GP/MemoryStream.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace OV::QWL {
namespace {

using Testing::CollectedMessages;
using Testing::SkinnedLibrary;
using Testing::StyledTree;

// The whole text is taken from offset 0 up to the current position, so call this after the writing
// is done and before anything moves the position back. The length is passed explicitly, so the
// result does not depend on a terminating zero in the buffer.
std::string bytesOf(const GP::MemoryStream& stream) {
    const GP::MemoryStorage& storage = *stream.memoryStorage();
    // The owned buffer holds more than was written: the position tells the length.
    return std::string(reinterpret_cast<const char*>(storage.data()),
                       static_cast<std::size_t>(stream.memoryStorage()->position()));
}

struct Dumped {
    std::string manifest;
    std::string batch;
};

// Manifest and batch come out of a single dumpResourceIndex call, so both describe the same state
// of the container. The storages must be open for writing before that call. The texts are copied
// into strings because both streams end with this function.
Dumped dump(const ManagerContainer& container) {
    GP::MemoryStream manifest;
    GP::MemoryStream batch;
    manifest.memoryStorage()->open(GP::kStorageWrite, 0, 2.0f);
    batch.memoryStorage()->open(GP::kStorageWrite, 0, 2.0f);
    container.dumpResourceIndex(manifest, batch);
    return {bytesOf(manifest), bytesOf(batch)};
}

class ResourceIndex : public ::testing::Test {
protected:
    // The files are on disk before setStyleSheet, which reads them. main.txt imports b.txt before
    // a.txt so that the expected order below can tell sorting from import order. No picture file
    // is written, and Button overrides its picture with "image: no", yet button.png is expected in
    // the manifest: a picture is listed because a sheet names it, not because it was loaded.
    ResourceIndex() {
        library.skin().writeSheet("main.txt", "@import url(\"b.txt\");\n@import url(\"a.txt\");\n"
                                              "Panel { image: url(\"p/knob.png\"); dye-mask: url(\"mask.png\"); }\n");
        library.skin().writeSheet("a.txt", "Label { font-name: url(\"Sans.ttf\"); font-size: 10; }\n");
        library.skin().writeSheet("b.txt", "Button { image: url(\"button.png\"); image: no; }\n");
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   library.skin().skin() / "fonts" / "Sans.ttf");
        // Setting the main sheet also brings in both imports, as the three STYLESHEET entries of
        // kManifest show.
        tree.pane.setStyleSheet("main.txt");
        // A family font and a linked one never go into the manifest.
        library.container().getFont({"DejaVu Sans", 0, 12, kFontStyleFamily, nullptr});
    }

    // The order of the two members matters: the library is built before the tree that uses it, and
    // the tree is destroyed first.
    SkinnedLibrary library;
    StyledTree tree;
};

// One block per kind, with an empty line between blocks and an index that starts again at 1 in
// each. The main sheet leads although "a.txt" sorts before it; its imports follow by name.
// Pictures are sorted too: button.png, mask.png, p/knob.png, while the sheets name them as
// button.png, p/knob.png, mask.png when read in import order.
constexpr const char* kManifest = "main.txt:\n  file: stylesheets/main.txt\n  type: STYLESHEET\n  index: 1\n"
                                  "a.txt:\n  file: stylesheets/a.txt\n  type: STYLESHEET\n  index: 2\n"
                                  "b.txt:\n  file: stylesheets/b.txt\n  type: STYLESHEET\n  index: 3\n"
                                  "\n"
                                  "button.png:\n  file: pictures/button.png\n  type: PICTURE\n  index: 1\n"
                                  "mask.png:\n  file: pictures/mask.png\n  type: PICTURE\n  index: 2\n"
                                  "p/knob.png:\n  file: pictures/p/knob.png\n  type: PICTURE\n  index: 3\n"
                                  "\n"
                                  "Sans.ttf:\n  file: fonts/Sans.ttf\n  type: TTFd\n  index: 1\n";

// The entries stand in the order of the manifest, without index or empty lines. The separators
// added by the dump are backslashes, but a slash inside a resource name stays as it was written,
// hence "pictures\p/knob.png".
constexpr const char* kBatch = "copy \"stylesheets\\main.txt\" \"skin_copy\\stylesheets\\main.txt\"\n"
                               "copy \"stylesheets\\a.txt\" \"skin_copy\\stylesheets\\a.txt\"\n"
                               "copy \"stylesheets\\b.txt\" \"skin_copy\\stylesheets\\b.txt\"\n"
                               "copy \"pictures\\button.png\" \"skin_copy\\pictures\\button.png\"\n"
                               "copy \"pictures\\mask.png\" \"skin_copy\\pictures\\mask.png\"\n"
                               "copy \"pictures\\p/knob.png\" \"skin_copy\\pictures\\p/knob.png\"\n"
                               "copy \"fonts\\Sans.ttf\" \"skin_copy\\fonts\\Sans.ttf\"\n";

TEST_F(ResourceIndex, ManifestAndBatchBytes) {
    const Dumped dumped = dump(library.container());
    EXPECT_EQ(dumped.manifest, kManifest);
    EXPECT_EQ(dumped.batch, kBatch);
}

// A YAML parser has to read back the same entries that kManifest spells out as text. The keys are
// sorted by sort_keys, which puts "Sans.ttf" first because capitals sort before small letters, and
// the index must come back as a number rather than a string.
TEST_F(ResourceIndex, ManifestReadsAsYaml) {
    TestSupport::ScratchFolder folder;
    TestSupport::writeTextFile(folder / "manifest.yaml", dump(library.container()).manifest);
    const std::string command =
        "python3 -c 'import sys, yaml, json; print(json.dumps(yaml.safe_load(open(sys.argv[1])),"
        " sort_keys=True))' " +
        (folder / "manifest.yaml").string() + " > " + (folder / "manifest.json").string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "python3 with yaml is not available";
    EXPECT_EQ(TestSupport::readTextFile(folder / "manifest.json"),
              "{\"Sans.ttf\": {\"file\": \"fonts/Sans.ttf\", \"index\": 1, \"type\": \"TTFd\"}, "
              "\"a.txt\": {\"file\": \"stylesheets/a.txt\", \"index\": 2, \"type\": \"STYLESHEET\"}, "
              "\"b.txt\": {\"file\": \"stylesheets/b.txt\", \"index\": 3, \"type\": \"STYLESHEET\"}, "
              "\"button.png\": {\"file\": \"pictures/button.png\", \"index\": 1, \"type\": \"PICTURE\"}, "
              "\"main.txt\": {\"file\": \"stylesheets/main.txt\", \"index\": 1, \"type\": \"STYLESHEET\"}, "
              "\"mask.png\": {\"file\": \"pictures/mask.png\", \"index\": 2, \"type\": \"PICTURE\"}, "
              "\"p/knob.png\": {\"file\": \"pictures/p/knob.png\", \"index\": 3, \"type\": \"PICTURE\"}}\n");
}

// In a batch line a double quote would end the quoted path and %PATH% would be replaced by the
// variable's value, so such names are left out of the output. fine.png, which comes after them in
// the sheet, shows that the rest is still written.
TEST_F(ResourceIndex, NamesThatWouldBreakTheirLineAreReportedNotWritten) {
    library.skin().writeSheet("hostile.txt", "A { image: url('a\" & del *.*'); }\nB { image: url(\"%PATH%\"); }\n"
                                             "C { image: url(\"fine.png\"); }\n");
    tree.pane.setStyleSheet("hostile.txt");
    // Collecting starts after the sheet is set, so the messages compared below come from the dump
    // alone.
    CollectedMessages messages;
    const Dumped dumped = dump(library.container());
    // The old sheets and their pictures are gone with the switch to hostile.txt, but Sans.ttf is
    // still listed although the new sheet names no font.
    EXPECT_EQ(dumped.batch, "copy \"stylesheets\\hostile.txt\" \"skin_copy\\stylesheets\\hostile.txt\"\n"
                            "copy \"pictures\\fine.png\" \"skin_copy\\pictures\\fine.png\"\n"
                            "copy \"fonts\\Sans.ttf\" \"skin_copy\\fonts\\Sans.ttf\"\n");
    // The index is 1, so names that are left out use up no number.
    EXPECT_NE(dumped.manifest.find("fine.png:\n  file: pictures/fine.png\n  type: PICTURE\n  index: 1\n"),
              std::string::npos);
    const std::string notWritten = "QWL::ManagerContainer::dumpResourceIndex - resource name not written: ";
    // The reports come in sorted order, '%' before 'a', not in the order of the sheet.
    EXPECT_EQ(messages.messages(), (std::vector<std::string>{notWritten + "%PATH%", notWritten + "a\" & del *.*"}));
}

} // namespace
} // namespace OV::QWL

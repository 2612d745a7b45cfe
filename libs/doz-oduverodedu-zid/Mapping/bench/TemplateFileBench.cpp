// Loading and saving a large template collection beside the XML library parsing and printing the same file.
//
//   Pugi_Parse        bytes -> XML tree                     Templates_Read   bytes -> templates (read as files are)
//   Own_Parse         bytes -> the reader's own tree
//   Pugi_Print        XML tree -> bytes                     Templates_Write  templates -> bytes (printed directly)
//   Pugi_SaveFile     XML tree -> file (no flush)           Templates_Save   templates -> file, whole and flushed
//   Pugi_SaveFlushed  XML tree -> file, whole and flushed (the save's replacement file): the floor under Templates_Save
//                                                           Templates_Load   file -> templates, under the lock
//   Model_Build       the same templates made and dropped without any XML: the floor under Templates_Read
//   Templates_ReadVsParseBuild  the three in turns, so that all meet the same load: the read per (parse + build),
//                               goal within 1.3; own_parse_ms: the reader's own parse of the bytes (part of the read)
//   Templates_FirstReadVsParseBuild  the same, but each read goes into a handler that holds only its first template
//                               (as the first read after start-up does), and the list it read is dropped in the next
//                               turn, cold by then, as a read that replaces a list drops it: drop_ms

#include "../tests/TemplateFileTestSupport.h"
#include "AllocationCounter.h"
#include "BenchProgramData.h"
#include "StepTotals.h"

#include "OV/QHL2/TemplateCollectionFile.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/QHL2/XmlOutput.h"
#include "platform/process/ReplacementFile.h"
#include "xml/TemplateDocument.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace OV::QHL2;
using namespace OV::QHL2::TemplateFileTesting;
namespace fs = std::filesystem;

constexpr size_t kTemplates = kMaxTemplatesPerController;
constexpr size_t kPagesPerTemplate = 8;

struct Collection {
    Collection() : handler(std::make_unique<BoxHandler>()) {
        for (size_t t = 0; t < kTemplates; ++t) {
            if (t > 0)
                handler->addTemplate("Template " + std::to_string(t + 1), false);
            BoxTemplate& map = handler->at(t);
            for (size_t p = 1; p < kPagesPerTemplate; ++p)
                map.pages().addPage("Page " + std::to_string(p + 1), false, 0);
            for (Assignment* a : map.assignments())
                a->name = a->id + " of " + std::to_string(t);
        }
        handler->markModified();
        TemplateCollectionFile file(*handler);
        if (!file.saveTemplates())
            std::abort();
        path = file.templateFilePath();
        bytes = fileText(path);
    }

    const Bench::BenchProgramData& folder = Bench::benchProgramData(); // first: the files go there
    std::unique_ptr<BoxHandler> handler;
    fs::path path;
    std::string bytes;
};

Collection& collection() {
    static Collection instance;
    return instance;
}

class NullWriter : public pugi::xml_writer {
public:
    void write(const void*, size_t size) override { written += size; }
    size_t written = 0;
};

// The bytes of the file per iteration, and the allocations per iteration since allocationsBefore.
class NullSink : public XmlTextSink {
public:
    void write(std::string_view bytes) override { written += bytes.size(); }
    size_t written = 0;
};

void reportBytes(benchmark::State& state, uint64_t allocationsBefore) {
    state.counters["allocs"] =
        benchmark::Counter(double(Bench::threadAllocations() - allocationsBefore), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(collection().bytes.size()));
    state.counters["file_kB"] = static_cast<double>(collection().bytes.size()) / 1024.0;
}

// The steps of Templates_ReadVsParseBuild, each a function of its own, so that an instruction profile tells them
// apart (valgrind --tool=callgrind --toggle-collect='*parseOnce*' ...).
[[gnu::noinline]] void parseOnce(const std::string& bytes) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(bytes.data(), bytes.size(), pugi::parse_full));
}

[[gnu::noinline]] void ownParseOnce(const std::string& bytes) {
    TemplateDocument document;
    document.parse(bytes);
    benchmark::DoNotOptimize(document.finish());
}

[[gnu::noinline]] void buildOnce() {
    std::vector<std::unique_ptr<ControllerMap>> templates;
    for (size_t t = 0; t < kTemplates; ++t) {
        auto map = std::make_unique<BoxTemplate>();
        for (size_t p = 1; p < kPagesPerTemplate; ++p)
            map->pages().addPage("Page", false, 0);
        templates.push_back(std::move(map));
    }
    benchmark::DoNotOptimize(templates.data());
}

// As the template file is read: parsed by the reader's own parser (the XML library's for texts it does not take).
[[gnu::noinline]] void readOnce(const std::string& bytes, MapHandler& handler) {
    TemplateDocument document;
    document.parse(bytes);
    benchmark::DoNotOptimize(readTemplateDocument(handler, document, false));
}

void Pugi_Parse(benchmark::State& state) {
    const std::string& bytes = collection().bytes;
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state)
        parseOnce(bytes);
    reportBytes(state, allocations);
}

void Own_Parse(benchmark::State& state) {
    const std::string& bytes = collection().bytes;
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state)
        ownParseOnce(bytes);
    reportBytes(state, allocations);
}

void Templates_Read(benchmark::State& state) {
    const std::string& bytes = collection().bytes;
    BoxHandler handler;
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state)
        readOnce(bytes, handler);
    reportBytes(state, allocations);
}

void Model_Build(benchmark::State& state) {
    collection();
    BoxHandler handler;
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state)
        buildOnce();
    reportBytes(state, allocations);
}

// The figures of a read against the library's parse and the model's build, measured in turns.
void reportReadVsParseBuild(benchmark::State& state, const Bench::StepTotals& parse, const Bench::StepTotals& build,
                            const Bench::StepTotals& read) {
    const double n = static_cast<double>(state.iterations());
    state.counters["parse_ms"] = parse.ms(n);
    state.counters["build_ms"] = build.ms(n);
    state.counters["read_ms"] = read.ms(n);
    state.counters["read_per_parse_build"] = read.ms(n) / (parse.ms(n) + build.ms(n));
    state.counters["read_allocs"] = read.allocations(n);
}

void Templates_ReadVsParseBuild(benchmark::State& state) {
    const std::string& bytes = collection().bytes;
    BoxHandler handler;
    {
        // The handler holds a list as large as the one read, which each read replaces, from the first read on.
        pugi::xml_document document;
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_full);
        readTemplatesXml(handler, document.document_element(), false);
    }
    Bench::StepTotals parse, build, read, ownParse;
    for (auto _ : state) {
        parse.run([&] { parseOnce(bytes); });
        build.run([&] { buildOnce(); });
        read.run([&] { readOnce(bytes, handler); });
        ownParse.run([&] { ownParseOnce(bytes); });
    }
    reportReadVsParseBuild(state, parse, build, read);
    const double n = static_cast<double>(state.iterations());
    state.counters["own_parse_ms"] = ownParse.ms(n);
    state.counters["parse_build_allocs"] = parse.allocations(n) + build.allocations(n);
}

void Templates_FirstReadVsParseBuild(benchmark::State& state) {
    const std::string& bytes = collection().bytes;
    std::unique_ptr<BoxHandler> previous; // the handler read in the turn before, with its list
    Bench::StepTotals parse, build, read, drop;
    for (auto _ : state) {
        parse.run([&] { parseOnce(bytes); });
        drop.run([&] { previous.reset(); });
        build.run([&] { buildOnce(); });
        auto handler = std::make_unique<BoxHandler>();
        read.run([&] { readOnce(bytes, *handler); });
        previous = std::move(handler);
    }
    reportReadVsParseBuild(state, parse, build, read);
    state.counters["drop_ms"] = drop.ms(static_cast<double>(state.iterations()));
}

void Templates_Load(benchmark::State& state) {
    collection();
    BoxHandler handler;
    TemplateCollectionFile file(handler);
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(file.loadTemplates());
    reportBytes(state, allocations);
}

void Pugi_Print(benchmark::State& state) {
    pugi::xml_document document;
    document.load_buffer(collection().bytes.data(), collection().bytes.size(), pugi::parse_full);
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state) {
        NullWriter writer;
        document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
        benchmark::DoNotOptimize(writer.written);
    }
    reportBytes(state, allocations);
}

void Templates_Write(benchmark::State& state) {
    MapHandler& handler = *collection().handler;
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state) {
        NullSink sink;
        printTemplateFile(handler, sink, XmlTextOutput::kBlockBytes);
        benchmark::DoNotOptimize(sink.written);
    }
    reportBytes(state, allocations);
}

void Pugi_SaveFile(benchmark::State& state) {
    pugi::xml_document document;
    document.load_buffer(collection().bytes.data(), collection().bytes.size(), pugi::parse_full);
    const fs::path plain = collection().path.parent_path() / "plain.xml";
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(document.save_file(plain.c_str(), "  "));
    reportBytes(state, allocations);
}

// The XML library printing into the same replacement file a save writes, flushed and renamed into place as a save
// does: what Templates_Save costs without our writer.
class ReplacementFileWriter : public pugi::xml_writer {
public:
    explicit ReplacementFileWriter(OV::Platform::ReplacementFile& file) : m_file(file) {}
    void write(const void* data, size_t size) override {
        if (m_block.size() + size > XmlTextOutput::kBlockBytes) {
            m_file.write(m_block.data(), m_block.size());
            m_block.clear();
        }
        m_block.append(static_cast<const char*>(data), size);
    }
    void flush() { m_file.write(m_block.data(), m_block.size()); }

private:
    OV::Platform::ReplacementFile& m_file;
    std::string m_block;
};

void saveFlushed(const pugi::xml_document& document, const fs::path& path) {
    OV::GP::Expected<OV::Platform::ReplacementFile> file = OV::Platform::ReplacementFile::create(path);
    if (!file)
        std::abort();
    ReplacementFileWriter writer(*file);
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    writer.flush();
    benchmark::DoNotOptimize(file->commit().has_value());
}

void Pugi_SaveFlushed(benchmark::State& state) {
    pugi::xml_document document;
    document.load_buffer(collection().bytes.data(), collection().bytes.size(), pugi::parse_full);
    const fs::path plain = collection().path.parent_path() / "plain.xml";
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state)
        saveFlushed(document, plain);
    reportBytes(state, allocations);
}

// The two saves in turns, so that both meet the same load and the same disk: the flush dominates either, and its
// time drifts over seconds. Counters: the mean time of each and their ratio (goal: within 1.2).
void Templates_SaveVsPugiSave(benchmark::State& state) {
    pugi::xml_document document;
    document.load_buffer(collection().bytes.data(), collection().bytes.size(), pugi::parse_full);
    const fs::path plain = collection().path.parent_path() / "plain.xml";
    BoxHandler& handler = *collection().handler;
    TemplateCollectionFile file(handler);
    Bench::StepTotals reference, save;
    for (auto _ : state) {
        reference.run([&] { saveFlushed(document, plain); });
        handler.markModified();
        save.run([&] { benchmark::DoNotOptimize(file.saveTemplates()); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pugi_save_ms"] = reference.ms(n);
    state.counters["save_ms"] = save.ms(n);
    state.counters["save_per_pugi_save"] = save.ms(n) / reference.ms(n);
}

void Templates_Save(benchmark::State& state) {
    BoxHandler& handler = *collection().handler;
    TemplateCollectionFile file(handler);
    const uint64_t allocations = Bench::threadAllocations();
    for (auto _ : state) {
        handler.markModified();
        benchmark::DoNotOptimize(file.saveTemplates());
    }
    reportBytes(state, allocations);
}

BENCHMARK(Pugi_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(Own_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(Templates_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(Templates_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Model_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(Templates_ReadVsParseBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(Templates_FirstReadVsParseBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(Pugi_Print)->Unit(benchmark::kMillisecond);
BENCHMARK(Templates_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(Pugi_SaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(Pugi_SaveFlushed)->Unit(benchmark::kMillisecond);
BENCHMARK(Templates_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(Templates_SaveVsPugiSave)->Unit(benchmark::kMillisecond);

} // namespace

#include "OV/GP/KnownFolders.h"
#include "OV/GP/TextTransform.h"

#include "PathSeparator.h"

#include <filesystem>

namespace OV::GP {

namespace {

using TextTransformDetail::isSeparator;

std::string lastComponent(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

template <class FolderFunction> void addFolder(std::vector<std::string>& folders, FolderFunction folder) {
    try {
        folders.push_back(folder().string());
    } catch (const std::exception&) {
        // A folder that cannot be named has no label.
    }
}

} // namespace

FolderLabelTable::FolderLabelTable(const std::vector<std::string>& folders) {
    for (std::string path : folders) {
        if (!path.empty() && isSeparator(path.back()))
            path.pop_back();
        if (path.empty())
            continue;
        std::string label(1, '[');
        label += lastComponent(path);
        label += ']';
        m_labels.emplace(std::move(path), std::move(label));
    }
}

std::string FolderLabelTable::replaceLeadingFolder(const std::string& text) const {
    for (const auto& [path, label] : m_labels) {
        const std::string_view beginning = std::string_view(text).substr(0, path.size());
        if (path > beginning)
            break; // every later path sorts after the text's beginning too
        if (path != beginning)
            continue;
        // A folder name matches whole: "/home/ann" is not the beginning of "/home/anna".
        if (text.size() > path.size() && !isSeparator(text[path.size()]))
            continue;
        return label + text.substr(path.size());
    }
    return text;
}

const FolderLabelTable& FolderLabelTable::knownFolders() {
    static const FolderLabelTable table = [] {
        std::vector<std::string> folders;
        addFolder(folders, commonFilesFolder);
        addFolder(folders, homeFolder);
        addFolder(folders, documentsFolder);
        addFolder(folders, musicFolder);
        addFolder(folders, picturesFolder);
        return FolderLabelTable(folders);
    }();
    return table;
}

} // namespace OV::GP

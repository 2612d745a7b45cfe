/*
 * Answers drag-and-drop queries from three public fields that a test sets, so no real data object
 * is ever read. The holder arguments are ignored, so each answer depends on what the fields
 * contain at the moment of the call. Text drags travel the other way: they are appended to a list
 * which the test inspects afterwards, while the other kinds of drag are accepted and dropped.
 */
#pragma once

// A drag-and-drop delegate scripted by the tests: what the drag over a widget carries, and the text drags that
// widgets start.

#include "OV/UIA/DragDrop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OV::QWL::Testing {

// Data a drag carries, as the test sets it; text drags started are recorded.
class ScriptedDelegate final : public UIA::IDragDropDelegate {
public:
    std::optional<std::vector<std::string>> files;
    std::optional<std::string> text;
    // Not owned: the test keeps the data alive for as long as the delegate may be asked. Null
    // means the drag carries no internal data.
    UIA::DragDropData* internal = nullptr;
    // The text and allowed effects of every text drag started.
    std::vector<std::pair<std::string, std::uint32_t>> textDrags;

    // Data of another format counts as absent, so a widget asking for the wrong id gets null.
    UIA::DragDropData* internalDataOf(const UIA::DragDropRequestEventData&, std::int32_t formatId) override {
        return internal != nullptr && internal->formatId == formatId ? internal : nullptr;
    }
    bool readFormat(const UIA::DataObjectHolder*, UIA::ClipBoardFormat&) override { return false; }
    bool hasInternalData(const UIA::DragDropRequestEventData& event, std::int32_t formatId) override {
        return internalDataOf(event, formatId) != nullptr;
    }
    bool hasFormat(const UIA::DataObjectHolder*, const UIA::ClipBoardFormatHandle&) override { return false; }
    // The flag separates an empty list from none: files set to {} gives ({}, true), files unset
    // gives ({}, false).
    std::pair<std::vector<std::string>, bool> fileListOf(const UIA::DataObjectHolder*) override {
        return {files.value_or(std::vector<std::string>{}), files.has_value()};
    }
    std::pair<std::string, bool> textOf(const UIA::DataObjectHolder*) override {
        return {text.value_or(""), text.has_value()};
    }
    UIA::DragDropData* internalData(const UIA::DataObjectHolder*) override { return internal; }
    bool hasText(const UIA::DataObjectHolder*) override { return text.has_value(); }
    bool hasFileList(const UIA::DataObjectHolder*) override { return files.has_value(); }
    // The qualification matters: a plain formatIdOf would find this member and recurse without
    // end.
    std::int32_t formatIdOf(const std::string& name) override { return UIA::formatIdOf(name); }
    // The image and the completion callback are dropped, so code that waits for the callback never
    // continues.
    void startTextDrag(const std::string& dragged, std::uint32_t effects, std::shared_ptr<UIA::DragImage>,
                       std::function<void()>) override {
        textDrags.emplace_back(dragged, effects);
    }
    void startDataDrag(std::shared_ptr<UIA::DragDropData>, std::uint32_t, UIA::WindowBase*,
                       std::shared_ptr<UIA::DragImage>, std::function<void()>) override {}
    void startSourceDrag(UIA::EventTarget*, std::shared_ptr<UIA::DragDropData>, std::uint32_t, UIA::WindowBase*,
                         std::shared_ptr<UIA::DragImage>, std::function<void()>) override {}
    const UIA::DataObject* sourceOf(const UIA::DataObjectHolder*) override { return nullptr; }
};

} // namespace OV::QWL::Testing

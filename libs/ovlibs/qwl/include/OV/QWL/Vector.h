#pragma once

// The typed list: the scrolling list with row widgets of class T. It owns no items: its owner sets three callbacks
// (how many items there are, what to do with a freshly made row widget, how to show an item in a row widget), calls
// initVector and asks for a layout whenever the items change. Each layout binds only the row widgets it shows (every
// item in pixel-scroll mode), from the scroll position on, makes a row widget only when it needs more than it has,
// and keeps every one it made: spare ones are only made inactive. Items are not cached, so the binder must be cheap
// and overwrite whatever the row widget showed before; in fill mode it also gets indexes at or beyond the count.
// Without all three callbacks the list lays out as a plain bar and ignores keys. UI thread only; the callbacks run
// in the layout pass and must not destroy the list.

#include "OV/QWL/VectorBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::QWL {

template <class T> class Vector : public VectorBase {
public:
    static GP::InternedString classSymbol() {
        static const GP::InternedString symbol =
            GP::InternedString::fromString("Vector<" + std::string(T::classSymbol().view()) + ">");
        return symbol;
    }
    GP::InternedString getTypeName() const override { return classSymbol(); }

    void layoutChildren() override {
        if (!isConfigured()) {
            setUsedRows(0);
            setRowsFocusable(false);
            Bar::layoutChildren();
            return;
        }
        layoutRows(
            rowCount(),
            [this](std::int32_t k) -> Widget& {
                auto row = std::make_shared<T>();
                T& created = *row;
                getRows().addChild(std::move(row),
                                   "generic_" + std::string(T::classSymbol().view()) + "_" + std::to_string(k));
                created.applyStyle();
                rowCreated(created);
                return created;
            },
            [this](Widget& row, std::uint64_t item) { bindRow(static_cast<T&>(row), item); });
    }

    bool onKey(unsigned code, void* data) override { return isConfigured() && VectorBase::onKey(code, data); }

    bool isConfigured() const { return rowCount && rowCreated && bindRow; }

    std::function<std::uint64_t()> rowCount;
    std::function<void(T&)> rowCreated;
    std::function<void(T&, std::uint64_t)> bindRow;
};

} // namespace OV::QWL

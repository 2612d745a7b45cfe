#pragma once

// A display page: the abstract base of what a view shows. A page receives its inputs as keyed data (parameter
// values through its bindings, texts, type-erased values) through the hooks below, and emits its changed signal when
// it changed, which marks every view that shows it dirty.
//
// Threads: the hooks parameterAdded to valueChanged, shown, and every operation that changes the page's tables run
// on its context's worker thread; render runs on the display update thread under the view's lock. No lock of the
// framework spans both: a page keeps what its hooks change and its render reads consistent itself.

#include "ov/pic/Ids.h"
#include "ov/pic/Parameter.h"

#include "OV/GP/Region.h"
#include "OV/GP/Signal.h"

#include <boost/any.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace OV::UIA {
class Picture;
}

namespace ov::pic {

class Context;

class Page {
public:
    explicit Page(InternedString id);
    // Disconnects from the context and from every parameter it listens to.
    virtual ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Draws into the view's picture. The rectangle comes in as the view's rectangle (page coordinates) and goes out
    // as the part of the page that was redrawn.
    virtual void render(OV::UIA::Picture& picture, OV::GP::Rect& rectangle, bool fullRedraw) = 0;
    virtual void refreshStyle() = 0;
    // A view starts showing this page.
    virtual void shown() {}
    // A parameter this page is bound to was added (or replaced); read its current value from it.
    virtual void parameterAdded(const Parameter& parameter) = 0;
    virtual void parameterChanged(InternedString id, std::int64_t value) = 0;
    virtual void parameterChanged(InternedString id, double value, bool normalized) = 0;
    virtual void textAdded(InternedString key, const std::string& text) = 0;
    virtual void textChanged(InternedString key, const std::string& text) = 0;
    // The result is not used.
    virtual bool valueAdded(InternedString key, const boost::any& value);
    // True asks for a redraw (the changed signal).
    virtual bool valueChanged(InternedString key, const boost::any& value);

    InternedString id() const { return m_id; }
    // The context the page was pushed to, or null.
    Context* owner() const { return m_owner; }

    // A new key: stored, textAdded, changed signal. An equal text: nothing. Another text: stored, textChanged,
    // changed signal.
    void setText(InternedString key, std::string text);
    // A new key: stored, valueAdded, changed signal. A value of another type than the stored one (an empty value is
    // of type void): Exception code 4, the stored value stays. Else stored, valueChanged, and the changed signal
    // when that answered true.
    void setValue(InternedString key, boost::any value);
    // The stored text or value of a key, or null.
    const std::string* text(InternedString key) const;
    const boost::any* value(InternedString key) const;

    // Subscribes the binding when its parameter is there, then keeps it (once). On a page that belongs to a
    // context, called on another thread than the context's worker, the binding is handed to the worker.
    void bindParameter(const ParameterBinding& binding);
    // (Re)connects the binding's listener to its parameter; nothing while the page has no owner or the owner has
    // no such parameter.
    void subscribeParameter(const ParameterBinding& binding);
    // The page's slot on its context's parameter signal: for each binding of the parameter's id, in binding order,
    // subscribe, parameterAdded, changed signal.
    void handleParameterAdded(const Parameter& parameter);

    // Emits the changed signal (for derived pages).
    void notifyChanged();
    OV::GP::Connection connectChanged(std::function<void()> slot);

private:
    friend class Context;
    // Called by Context::pushPage on the caller's thread: the owner is set before the page listens to the
    // parameter signal, whose slot may run on the worker at once.
    void attachTo(Context& owner, OV::GP::Signal<void(const Parameter&)>& parameterSignal);

    using Texts = std::map<InternedString, std::string, IdOrder>;
    using Values = std::map<InternedString, boost::any, IdOrder>;

    Context* m_owner = nullptr;
    InternedString m_id;
    OV::GP::Signal<void()> m_changed;
    Texts m_texts;
    Values m_values;
    std::set<ParameterBinding> m_bindings;
    std::map<ParameterBinding, OV::GP::ScopedConnection> m_subscriptions;
    OV::GP::ScopedConnection m_contextConnection; // last, so that it is disconnected first
};

} // namespace ov::pic

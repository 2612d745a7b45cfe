#pragma once

// The page framework object of one page manager: it owns the pages, the views and the parameters, and runs every
// operation that reads or changes them as a task on its worker (a pool of one thread), in submission order. The
// operations with a result hand it back in a future, failures as the exception stored in it (Exception with its
// code); the fire-and-forget operations log a failure and the worker goes on. Pointers that the futures carry point
// into the registries and stay valid while the entry exists. A future must never be waited on from the worker.
//
// Destruction waits for every queued task, then drops the parameter signal, the parameters, the views and last the
// pages.

#include "ov/pic/Ids.h"
#include "ov/pic/Page.h"
#include "ov/pic/Parameter.h"
#include "ov/pic/View.h"
#include "ov/thread_pool.h"

#include "OV/GP/Region.h"
#include "OV/GP/Signal.h"

#include <boost/any.hpp>

#include <future>
#include <map>
#include <memory>
#include <string>

namespace ov::pic {

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Takes the page over. A null page: std::invalid_argument "page is nullptr", nothing posted. A page whose id is
    // registered already: code 2 in the future, the registered page stays and this one is destroyed. Before the
    // future is ready the page has heard of every parameter stored so far (parameterAdded for its bindings).
    std::future<void> pushPage(std::unique_ptr<Page> page);
    // Another parameter under a stored id: code 2 unless replace is set (then the stored one and its listeners go,
    // and the bound pages hear of the new one). An identical one: nothing happens, the stored value stays.
    std::future<void> addParameter(Parameter parameter, bool replace);
    // A missing id: code 3, empty detail.
    std::future<const Parameter*> getParameter(InternedString id);
    // An existing id: code 2.
    std::future<void> addView(InternedString id, const OV::GP::Rect& rectangle);
    // A missing id: code 3, detail ": " and the id.
    std::future<const View*> getView(InternedString id);
    // The view is looked up first, then the page (code 3 for either); on a failure the view keeps its page.
    std::future<void> showPage(InternedString pageId, InternedString viewId);

    // A missing id is ignored. An integer parameter takes toInteger of the value (a NaN gives its minimum), a real
    // one toReal.
    void setParameterValue(InternedString id, Value value);
    void setPageText(InternedString pageId, InternedString key, std::string text);
    void setPageValue(InternedString pageId, InternedString key, boost::any value);

    // On the worker only: the registered page or view (Exception code 3, detail ": " and the id, when missing) and
    // the stored parameter (null when missing).
    Page& findPage(InternedString id);
    View& findView(InternedString id);
    Parameter* findParameter(InternedString id);

    // The calling thread is the context's worker.
    bool isCurrentThread() const { return m_pool.isCurrentThread(); }
    // Operations handed to the worker since construction.
    std::uint64_t tasksSubmitted() const { return m_pool.submittedCount(); }

private:
    friend class Page;
    // Page::bindParameter of a pushed page on another thread than the worker.
    void bindOnWorker(Page& page, const ParameterBinding& binding);

    template <class Result, class Body> std::future<Result> submitWithResult(Body body);
    template <class Body> void post(Body body);
    void storeParameter(Parameter parameter, bool replace);
    void registerPage(std::unique_ptr<Page> page);

    std::map<InternedString, std::unique_ptr<Page>, IdOrder> m_pages;
    std::map<InternedString, View, IdOrder> m_views;
    std::map<InternedString, Parameter, IdOrder> m_parameters;
    OV::GP::Signal<void(const Parameter&)> m_parameterSignal;
    thread_pool m_pool; // last: destroyed first, once every task has run
};

} // namespace ov::pic

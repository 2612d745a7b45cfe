/*
 * Pages, parameters and views live in tables that tasks on a pool of one worker read and change,
 * so the tasks take effect one at a time, in submission order. Operations whose outcome the caller
 * may need go through submitWithResult and answer a future; value, text and binding updates go
 * through post, which logs an Exception instead. A stored parameter is announced through
 * m_parameterSignal, which a page is connected to before it is registered, so pages and parameters
 * may arrive in either order.
 */
#include "ov/pic/Context.h"

#include "ov/pic/Exception.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace ov::pic {

namespace {

// For an id whose text is main this gives ": main", so the line logged by post() reads "ID does
// not exist: main".
std::string detailOf(InternedString id) {
    const auto text = id.view();
    return ": " + std::string(text.data(), text.size());
}

} // namespace

// One worker is what keeps the tables consistent: with two, tasks could change the same table at
// once.
Context::Context() : m_pool(1) {}

Context::~Context() = default;

// The promise travels inside the task, and whatever the body throws is stored in it, to be
// rethrown by the future's get(). A task on the worker must not wait for such a future, since the
// task that fulfils it is queued behind.
template <class Result, class Body> std::future<Result> Context::submitWithResult(Body body) {
    std::promise<Result> promise;
    std::future<Result> future = promise.get_future();
    m_pool.submit([body = std::move(body), promise = std::move(promise)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                body();
                promise.set_value();
            } else {
                promise.set_value(body());
            }
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    });
    return future;
}

template <class Body> void Context::post(Body body) {
    m_pool.submit([body = std::move(body)]() mutable {
        try {
            body();
        } catch (const Exception& failure) {
            // Nobody waits for these tasks: the failure is logged with its detail, the id that was not found.
            logTaskFailure(std::string(failure.what()) + failure.detail());
        }
    });
}

std::future<void> Context::pushPage(std::unique_ptr<Page> page) {
    if (page == nullptr)
        throw std::invalid_argument("page is nullptr");
    // Attaching comes before queuing: a parameter stored before the registration task runs reaches
    // the page through the signal, or through the loop in registerPage.
    page->attachTo(*this, m_parameterSignal);
    return submitWithResult<void>([this, page = std::move(page)]() mutable { registerPage(std::move(page)); });
}

void Context::registerPage(std::unique_ptr<Page> page) {
    const InternedString id = page->id();
    if (m_pages.contains(id))
        throw Exception(Exception::kIdAlreadyExists); // the new page is destroyed with the task
    // Bindings made before the page had a context were only recorded; this pass subscribes them to
    // the parameters that exist already.
    for (const auto& [parameterId, parameter] : m_parameters)
        page->handleParameterAdded(parameter);
    m_pages.emplace(id, std::move(page));
}

std::future<void> Context::addParameter(Parameter parameter, bool replace) {
    return submitWithResult<void>(
        [this, parameter = std::move(parameter), replace]() mutable { storeParameter(std::move(parameter), replace); });
}

void Context::storeParameter(Parameter parameter, bool replace) {
    const InternedString id = parameter.id();
    const auto found = m_parameters.find(id);
    if (found != m_parameters.end()) {
        // An identical definition leaves the stored parameter alone, even with replace set. With
        // 0..127 standing at 90, adding 0..127 again with default 0 keeps the 90 and its
        // subscriptions.
        if (found->second.isIdenticalTo(parameter))
            return;
        if (!replace)
            throw Exception(Exception::kIdAlreadyExists);
        m_parameters.erase(found); // its subject goes with it, and every subscription on it
    }
    const Parameter& stored = m_parameters.emplace(id, std::move(parameter)).first->second;
    // The signal comes after the insertion because the pages' slots look the parameter up with
    // findParameter.
    m_parameterSignal(stored);
}

// The address points into m_parameters, so it ends when storeParameter replaces the parameter
// under this id.
std::future<const Parameter*> Context::getParameter(InternedString id) {
    return submitWithResult<const Parameter*>([this, id]() -> const Parameter* {
        const Parameter* parameter = findParameter(id);
        if (parameter == nullptr)
            throw Exception(Exception::kIdDoesNotExist);
        return parameter;
    });
}

std::future<void> Context::addView(InternedString id, const OV::GP::Rect& rectangle) {
    return submitWithResult<void>([this, id, rectangle] {
        if (m_views.contains(id))
            throw Exception(Exception::kIdAlreadyExists);
        // The first id is the key, the second the view's own; the view is built in place because
        // it cannot be copied.
        m_views.try_emplace(id, id, rectangle);
    });
}

std::future<const View*> Context::getView(InternedString id) {
    return submitWithResult<const View*>([this, id]() -> const View* { return &findView(id); });
}

std::future<void> Context::showPage(InternedString pageId, InternedString viewId) {
    return submitWithResult<void>([this, pageId, viewId] {
        // Both lookups come before setPage, so an unknown id leaves the view with the page it had.
        View& view = findView(viewId);
        view.setPage(&findPage(pageId));
    });
}

void Context::setParameterValue(InternedString id, Value value) {
    post([this, id, value] {
        Parameter* parameter = findParameter(id);
        if (parameter == nullptr)
            return;
        if (!parameter->isInteger()) {
            parameter->setValue(toReal(value));
            return;
        }
        // A NaN has no integer; it goes to the minimum, as it does on a real parameter.
        const double* real = boost::get<double>(&value);
        // On a range of 0..127, 2.9 becomes 2, and 300.5 becomes 300, which setValue clamps to
        // 127. On -10..10 a NaN gives -10, where toInteger alone would give 0.
        parameter->setValue(real != nullptr && std::isnan(*real) ? toInteger(parameter->minimum()) : toInteger(value));
    });
}

void Context::setPageText(InternedString pageId, InternedString key, std::string text) {
    post([this, pageId, key, text = std::move(text)]() mutable { findPage(pageId).setText(key, std::move(text)); });
}

void Context::setPageValue(InternedString pageId, InternedString key, boost::any value) {
    post([this, pageId, key, value = std::move(value)]() mutable { findPage(pageId).setValue(key, std::move(value)); });
}

void Context::bindOnWorker(Page& page, const ParameterBinding& binding) {
    post([this, pageAddress = &page, pageId = page.id(), binding] {
        // The page is used only when it is the one registered under its id: a page refused as a duplicate has been
        // destroyed by its push task.
        const auto found = m_pages.find(pageId);
        if (found == m_pages.end() || found->second.get() != pageAddress)
            throw Exception(Exception::kIdDoesNotExist, detailOf(pageId));
        pageAddress->bindParameter(binding);
    });
}

Page& Context::findPage(InternedString id) {
    const auto found = m_pages.find(id);
    if (found == m_pages.end())
        throw Exception(Exception::kIdDoesNotExist, detailOf(id));
    return *found->second;
}

View& Context::findView(InternedString id) {
    const auto found = m_views.find(id);
    if (found == m_views.end())
        throw Exception(Exception::kIdDoesNotExist, detailOf(id));
    return found->second;
}

// Answers null instead of throwing, because callers differ: getParameter turns it into an
// exception, while setParameterValue ignores it.
Parameter* Context::findParameter(InternedString id) {
    const auto found = m_parameters.find(id);
    return found == m_parameters.end() ? nullptr : &found->second;
}

} // namespace ov::pic

#pragma once

// A keyboard's page manager: the pages by id, the current and the default page, the page-framework context whose
// two views "left_screen" (0, 0, 480, 272) and "rightDisplay" (480, 0, 960, 272) feed the two displays, and the
// display update thread. Pages are drawn on a 960 x 272 area that spans both screens.
//
// Locks: the page-list lock guards the pages, the current-page lock the two ids; with both, the page-list lock
// first. Page switches run under the page-list lock: the old page's setActive(false), the page-shown hook (which
// waits for the context's worker) and the new page's setActive(true), so nothing a page does there may call the
// manager, and no work on the context's worker takes the page-list lock. Events, the periodic update and the
// refresh run on a share of the current page with no manager lock held, so that a page may act on the manager or
// on what calls it (a page that loads an instance makes the server change the focus, which shows another page); a
// removal waits for such calls of its page on other threads, so that what the page uses (the DAW client that made
// it) may go once removePage returns. The view-changed callbacks run on the context's worker under the view's lock
// and only fire the update thread's redraw trigger.
//
// The two forms: PDS2HardwarePageManager (V-OZ2 keyboard) and HardwarePageManagerBRK3 (groove box MK3). What they
// ask of their controller besides the display interface (QHL2::ControllerBase::getLCDDisplay):
// - V-OZ2: `sendPageModeReport(std::uint16_t code)`, the page-mode code of the page on the screens (0: none);
// - groove box: `isDawConnected(std::string_view name)`, with an empty name true while "Ableton Live" or "Apple
//   Logic Pro" is its DAW client.

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/HardwarePage.h"
#include "OV/dawcontrol/hw/UpdateThread.h"
#include "ov/pic/Context.h"

#include "OV/GP/InternedString.h"
#include "OV/GP/Region.h"
#include "OV/GP/Signal.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace OV::dawcontrol::hw {

class IHardwarePageManager;

// What addPage answers: the manager and the id of the page it keeps; empty (no manager) when it kept none.
struct PageHandle {
    IHardwarePageManager* manager = nullptr;
    GP::InternedString id = GP::InternedString::empty();
    bool isEmpty() const { return manager == nullptr; }
};

class IHardwarePageManager {
public:
    virtual ~IHardwarePageManager();

    // Starts (true) or stops the display output.
    virtual void setRunning(bool run) = 0;
    // Takes the page over: hands it the context, lets it attach its drawing page, and keeps it under its id. A page
    // whose id is kept already is destroyed (its button LED left alone) and the answer is an empty handle, so that
    // its owner cannot remove the other page through it; a null page gives an empty handle too.
    virtual PageHandle addPage(std::unique_ptr<HardwarePage> page) = 0;
    // Whether a DAW may take the focus now / whether the generic-DAW callback exchanges its navigation LEDs; no in
    // the base and on the groove box.
    virtual bool currentPageYieldsToDaw() { return false; }
    virtual bool currentPageSecondFlag() { return false; }
    // Removes the page of that id (its owner's handle goes); when it was current and falls back to the default
    // page (and is not the default page itself), the default page is shown. False when no page has the id.
    virtual bool removePage(GP::InternedString id) = 0;
    // What the keyboards and the DAW integrations' callbacks ask of the pages (the base has no pages):
    // - showPage: makes the page of that id current; the page current so far is made inactive (the current page
    //   too, which is then shown again), and the page is shown and made active. An id no page has leaves no page
    //   current and the screens as they were; false then. showDefaultPage: the same with the default page's id.
    // - onPageButton, onWheel, onEncoder: a button ('sN' entry), wheel ('wN') or encoder ('eN') event to the
    //   current page (on the V-OZ2 a press of another page's page button shows that page instead); true when used,
    //   false without a current page.
    // - updateCurrentPage: the current page's periodic work (the keyboard's tick); refreshCurrentPage: its values
    //   again after the keyboard's settings changed; nothing without a current page.
    virtual bool showPage(GP::InternedString /*id*/) { return false; }
    virtual bool showDefaultPage() { return false; }
    virtual bool onPageButton(std::uint32_t /*id*/, bool /*pressed*/) { return false; }
    virtual bool onWheel(std::uint32_t /*id*/, std::int32_t /*steps*/) { return false; }
    virtual bool onEncoder(std::uint32_t /*id*/, double /*delta*/) { return false; }
    virtual void updateCurrentPage() {}
    virtual void refreshCurrentPage() {}
    virtual GP::InternedString currentPageId() const { return GP::InternedString::empty(); }
};

// What the owner of an added page keeps: destroying it removes the page from its manager. Empty when the manager
// kept no page.
class OwnedPageHandle {
public:
    OwnedPageHandle() = default;
    explicit OwnedPageHandle(PageHandle handle) : m_handle(handle) {}
    ~OwnedPageHandle() { release(); }
    OwnedPageHandle(OwnedPageHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, PageHandle{})) {}
    OwnedPageHandle& operator=(OwnedPageHandle&& other) noexcept {
        if (this != &other) {
            release();
            m_handle = std::exchange(other.m_handle, PageHandle{});
        }
        return *this;
    }
    OwnedPageHandle(const OwnedPageHandle&) = delete;
    OwnedPageHandle& operator=(const OwnedPageHandle&) = delete;

    const PageHandle& handle() const { return m_handle; }
    bool isEmpty() const { return m_handle.isEmpty(); }
    // Removes the page now; the handle is empty afterwards.
    void release() {
        if (IHardwarePageManager* manager = std::exchange(m_handle.manager, nullptr))
            static_cast<void>(manager->removePage(m_handle.id)); // a page that is gone already needs nothing
    }

private:
    PageHandle m_handle;
};

// The views of the two displays, in page coordinates.
inline constexpr std::array<GP::Rect, 2> kDisplayViewRectangles = {GP::Rect{0, 0, 480, 272},
                                                                   GP::Rect{480, 0, 960, 272}};

// The calls of pages that run now, each with its thread: a page's removal waits for those on other threads. A call
// on the removing thread itself (a page whose call removes it) is not waited for.
class RunningPageCalls {
public:
    // One call of the page from construction to destruction; nothing for no page.
    class Call {
    public:
        Call(RunningPageCalls& calls, const HardwarePage* page);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        RunningPageCalls& m_calls;
        const HardwarePage* m_page;
    };

    // Returns once no other thread runs a call of the page.
    void waitForOtherThreads(const HardwarePage* page);

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<std::pair<const HardwarePage*, std::thread::id>> m_running;
};

// Logs a failure of showing the current page in a view ("Dlnk: HardwarePageManager::showPageInViews(): ...").
void logShowFailure(const char* detail) noexcept;

template <class Controller> class HardwarePageManager : public IHardwarePageManager {
public:
    using PageShownHook = std::function<void(HardwarePage*)>;
    // Whether a view change may schedule a render; none: always.
    using RenderGate = std::function<bool()>;

    HardwarePageManager(Controller& controller, RenderGate gate)
        : m_pageShownHook([this](HardwarePage* page) { showPageInViews(page); }), m_controller(controller),
          m_updateThread(controller, m_context) {
        for (unsigned display = 0; display < 2; ++display) {
            m_context.addView(kKeyboardViews[display], kDisplayViewRectangles[display]).get();
            const ov::pic::View* view = m_context.getView(kKeyboardViews[display]).get();
            m_viewConnections.emplace_back(view->connectChanged([this, gate] {
                if (!gate || gate())
                    m_updateThread.redrawTrigger().trigger();
            }));
        }
    }

    ~HardwarePageManager() override {
        m_viewConnections.clear();
        // A callback the worker runs at this moment may still reach the trigger: one task through the worker
        // waits for it to end.
        static_cast<void>(m_context.getView(kKeyboardViews[0]).get());
    }

    PageHandle addPage(std::unique_ptr<HardwarePage> page) override {
        if (!page)
            return {};
        const std::lock_guard pageList(m_pageListLock);
        page->setContext(&m_context);
        page->attach();
        const GP::InternedString id = page->id();
        const bool isDefault = page->isDefaultPage();
        if (m_pages.contains(id)) {
            page->leaveButtonLedAlone();
            return {};
        }
        m_pages.emplace(id, std::shared_ptr<HardwarePage>(std::move(page)));
        if (isDefault) {
            const std::lock_guard current(m_currentPageLock);
            m_defaultPageId = id;
        }
        return {this, id};
    }

    bool showPage(GP::InternedString id) override {
        const std::lock_guard pageList(m_pageListLock);
        return switchTo(id);
    }

    bool showDefaultPage() override { return showPage(defaultPageId()); }

    bool removePage(GP::InternedString id) override {
        std::shared_ptr<HardwarePage> removed;
        bool showDefault = false;
        {
            const std::lock_guard pageList(m_pageListLock);
            const auto found = m_pages.find(id);
            if (found == m_pages.end())
                return false;
            removed = std::move(found->second);
            m_pages.erase(found);
            const std::lock_guard current(m_currentPageLock);
            if (m_currentPageId == id) {
                m_currentPageId = GP::InternedString::empty();
                showDefault = removed->fallsBackToDefault() && m_defaultPageId != id;
            }
        }
        // The page goes outside the locks (its destructor reaches the controller through the handle), once the calls
        // of it that other threads run have ended.
        m_runningCalls.waitForOtherThreads(removed.get());
        removed.reset();
        if (showDefault)
            static_cast<void>(showDefaultPage()); // without a default page the screens keep what they show
        return true;
    }

    bool onPageButton(std::uint32_t button, bool pressed) override { return forwardButton(button, pressed); }
    bool onWheel(std::uint32_t id, std::int32_t steps) override {
        return callCurrentPage([&](HardwarePage& page) { return page.handleWheel(id, steps); }, false);
    }
    bool onEncoder(std::uint32_t index, double delta) override {
        return callCurrentPage([&](HardwarePage& page) { return page.handleEncoder(index, delta); }, false);
    }
    void updateCurrentPage() override {
        callCurrentPage(
            [](HardwarePage& page) {
                page.update();
                return true;
            },
            false);
    }
    void refreshCurrentPage() override {
        callCurrentPage(
            [](HardwarePage& page) {
                page.refreshProperties();
                return true;
            },
            false);
    }

    // The current page, kept alive while the caller uses it; none when no page is current. Its operations run with
    // no manager lock held, so that they may call the manager (a page that loads an instance makes the server
    // change the focus, which shows another page).
    std::shared_ptr<HardwarePage> currentPage() const {
        const std::lock_guard pageList(m_pageListLock);
        return currentPageLocked();
    }

    // Shows the current page in both views, has the next render send both displays whole and makes the page
    // active; nothing for no page. Runs under the page-list lock.
    void showPageInViews(HardwarePage* page) {
        if (page == nullptr)
            return;
        if (page->context() != nullptr) {
            const GP::InternedString current = currentPageId();
            for (const GP::InternedString& view : kKeyboardViews) {
                try {
                    m_context.showPage(current, view).get();
                } catch (const std::exception& failure) {
                    logShowFailure(failure.what());
                }
            }
        }
        m_updateThread.setFullRedraw();
        page->setActive(true);
    }

    const PageShownHook& pageShownHook() const { return m_pageShownHook; }
    GP::InternedString currentPageId() const override {
        const std::lock_guard current(m_currentPageLock);
        return m_currentPageId;
    }
    GP::InternedString defaultPageId() const {
        const std::lock_guard current(m_currentPageLock);
        return m_defaultPageId;
    }
    bool hasPage(GP::InternedString id) const {
        const std::lock_guard pageList(m_pageListLock);
        return m_pages.contains(id);
    }
    ov::pic::Context& context() { return m_context; }
    UpdateThread<Controller, 2>& updateThread() { return m_updateThread; }

protected:
    Controller& controller() { return m_controller; }
    void setPageShownHook(PageShownHook hook) { m_pageShownHook = std::move(hook); }
    void setCurrentPageId(GP::InternedString id) {
        const std::lock_guard current(m_currentPageLock);
        m_currentPageId = id;
    }
    // Under the page-list lock: the id becomes current, the page current so far is made inactive, and the page of
    // the id, when there is one, is handed to the page-shown hook; false when no page has the id (no page is
    // current then).
    bool switchTo(GP::InternedString id) {
        GP::InternedString previous = GP::InternedString::empty();
        {
            const std::lock_guard current(m_currentPageLock);
            previous = std::exchange(m_currentPageId, id);
        }
        if (const auto old = m_pages.find(previous); old != m_pages.end())
            old->second->setActive(false);
        const auto found = m_pages.find(id);
        if (found == m_pages.end())
            return false;
        m_pageShownHook(found->second.get());
        return true;
    }
    // A button to the current page; the V-OZ2 form first looks for a page button.
    virtual bool forwardButton(std::uint32_t button, bool pressed) {
        return callCurrentPage([&](HardwarePage& page) { return page.handleButton(button, pressed); }, false);
    }
    // The operation's answer for the current page, or the fallback without one. The page is taken and its call
    // registered under the page-list lock, so that a removal either waits for the call or the call finds no page;
    // the share of the page goes before the call ends, so that a page removed meanwhile goes on the removing thread.
    template <class Operation> bool callCurrentPage(Operation operation, bool fallback) {
        std::optional<RunningPageCalls::Call> call;
        std::shared_ptr<HardwarePage> page;
        {
            const std::lock_guard pageList(m_pageListLock);
            page = currentPageLocked();
            if (page == nullptr)
                return fallback;
            call.emplace(m_runningCalls, page.get());
        }
        return operation(*page);
    }
    // Under the page-list lock: the page of another id than the current one that the pressed button selects (its
    // page button, with shift held when it needs it), first in map order; none when no page matches.
    GP::InternedString pageSelectedByLocked(std::uint32_t button) const {
        const GP::InternedString current = currentPageId();
        for (const auto& [pageId, page] : m_pages) {
            if (pageId != current && page->isSelectedBy(button))
                return pageId;
        }
        return GP::InternedString::empty();
    }
    // The answer of the query for the current page, or the fallback without one. The page is asked under the
    // page-list lock, so that a removal cannot destroy it meanwhile.
    template <class Query> auto askCurrentPage(Query query, bool fallback) const -> bool {
        const std::lock_guard pageList(m_pageListLock);
        const std::shared_ptr<HardwarePage> page = currentPageLocked();
        return page != nullptr ? query(*page) : fallback;
    }
    // Under the page-list lock.
    std::shared_ptr<HardwarePage> currentPageLocked() const {
        const std::lock_guard current(m_currentPageLock);
        const auto found = m_pages.find(m_currentPageId);
        return found == m_pages.end() ? nullptr : found->second;
    }
    std::mutex& pageListLock() const { return m_pageListLock; }

private:
    PageShownHook m_pageShownHook;
    std::map<GP::InternedString, std::shared_ptr<HardwarePage>, ov::pic::IdOrder> m_pages;
    GP::InternedString m_currentPageId = GP::InternedString::empty();
    GP::InternedString m_defaultPageId = GP::InternedString::empty();
    Controller& m_controller;
    ov::pic::Context m_context;
    mutable std::mutex m_pageListLock;
    mutable std::mutex m_currentPageLock;
    RunningPageCalls m_runningCalls;
    UpdateThread<Controller, 2> m_updateThread;
    std::list<GP::ScopedConnection> m_viewConnections;
};

} // namespace OV::dawcontrol::hw

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

// The V-OZ2 form: a shown V-OZ2 page first sends its page-mode code; starting the output renders at once.
template <class Controller> class PDS2HardwarePageManager : public HardwarePageManager<Controller> {
public:
    explicit PDS2HardwarePageManager(Controller& controller) : HardwarePageManager<Controller>(controller, {}) {
        this->setPageShownHook([this](HardwarePage* page) {
            auto* keyboardPage = dynamic_cast<PDS2HardwarePage*>(page);
            if (keyboardPage == nullptr)
                return;
            this->controller().sendPageModeReport(keyboardPage->pageModeCode());
            this->showPageInViews(keyboardPage);
        });
    }

    void setRunning(bool run) override {
        auto& thread = this->updateThread();
        thread.setRunning(run);
        std::uint16_t code = 0;
        if (run) {
            thread.requestLEDRefresh();
            thread.requestUpdate(0);
            thread.wake();
            const std::shared_ptr<HardwarePage> current = this->currentPage();
            if (const auto* page = dynamic_cast<const PDS2HardwarePage*>(current.get()))
                code = page->pageModeCode();
        }
        this->controller().sendPageModeReport(code);
    }

    // The keyboard's current control values to the current page when it is a V-OZ2 page; true when it took them.
    bool applyKnobValues(std::span<const std::uint16_t> values) {
        return this->callCurrentPage(
            [&](HardwarePage& page) {
                auto* keyboardPage = dynamic_cast<PDS2HardwarePage*>(&page);
                return keyboardPage != nullptr && keyboardPage->applyKnobValues(values);
            },
            false);
    }

    // The current page's spoken description (the instance button), when it is a V-OZ2 page.
    void announceCurrentPage() {
        this->callCurrentPage(
            [](HardwarePage& page) {
                if (auto* keyboardPage = dynamic_cast<PDS2HardwarePage*>(&page))
                    keyboardPage->announce();
                return true;
            },
            false);
    }

    // Yes without a current page.
    bool currentPageYieldsToDaw() override {
        return this->askCurrentPage([](const HardwarePage& page) { return page.yieldsToDaw(); }, true);
    }
    bool currentPageSecondFlag() override {
        return this->askCurrentPage([](const HardwarePage& page) { return page.secondFlag(); }, true);
    }

protected:
    // A press of another page's page button (with shift held when the page needs it) shows that page and goes no
    // further; the first such page in map order wins. Every other event, releases included, goes to the current
    // page, so the page shown by a press sees its release and the current page sees its own button as a button.
    bool forwardButton(std::uint32_t button, bool pressed) override {
        if (pressed) {
            const std::lock_guard pageList(this->pageListLock());
            const GP::InternedString selected = this->pageSelectedByLocked(button);
            if (selected != GP::InternedString::empty()) {
                static_cast<void>(this->switchTo(selected));
                return true;
            }
        }
        return HardwarePageManager<Controller>::forwardButton(button, pressed);
    }
};

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2

namespace OV::dawcontrol::hw::brakka::mk3 {

// The groove-box form: a view change schedules a render only while Live or Logic is the DAW client; the view keeps
// its change for the next render otherwise. Starting the output leaves the first render to the next change.
template <class Controller> class HardwarePageManagerBRK3 : public HardwarePageManager<Controller> {
public:
    explicit HardwarePageManagerBRK3(Controller& controller)
        : HardwarePageManager<Controller>(controller, [&controller] { return controller.isDawConnected({}); }) {}

    void setRunning(bool run) override { this->updateThread().setRunning(run); }
};

} // namespace OV::dawcontrol::hw::brakka::mk3

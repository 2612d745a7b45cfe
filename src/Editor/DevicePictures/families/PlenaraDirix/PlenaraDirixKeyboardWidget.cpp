/*
 * Draws a piano keyboard whose keys take the colours of the template's key zones, and turns
 * clicks, drags and menu choices on it into zone edits. Styling fills the shape table, from which
 * the keys are laid out; painting and hit tests then read that layout together with a local copy
 * of the zones. Edits go to the model or its map handler, and the model's signals bring the result
 * back through reloadZones(), so the copy is not edited in place. The key bed around it holds the
 * keyboard, the octave labels and a label marking the connected unit's range.
 */
#include "PlenaraDirix/PlenaraDirixKeyboardWidget.h"

#include "PlenaraDirix/PlenaraDirixKeyPictures.h"
#include "PlenaraDirix/PlenaraDirixWidget.h"

#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/FormatText.h"
#include "OV/QHL2/Palette.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace OV {

namespace {

using KeyType = PlenaraDirixKeys::KeyType;

constexpr std::int32_t kKeybedDirection = QWL::kDirectionTopToBottom;
constexpr const char* kKeyboardStyleName = "SubPanel";
constexpr int kLastNote = 127;
// Limits splitting in the zone menu and bounds the index walk of a shift-click.
constexpr int kMaxZones = static_cast<int>(QHL2::Plenara::DirixMK1::KeyZones::kMaxZones);
// The content size before the first style step, and the least one after it.
constexpr QWL::Size kInitialContent{100, 100};
constexpr std::int32_t kLeastContent = 32;
// A shape without picture is as large as the style says, else this.
constexpr std::int32_t kDefaultShapeWidth = 16;
constexpr std::int32_t kDefaultShapeHeight = 100;

// The key shapes' names, by key type.
constexpr std::array<std::string_view, PlenaraDirixKeys::kKeyTypeCount> kShapeNames = {
    "whiteLeftMost", "whiteR", "whiteL", "whiteRightMost", "whiteB", "black"};

// The pointer codes the keyboard answers.
constexpr unsigned kKeyLeftPressed = QWL::kWidgetPressCode + UIA::kMouseButtonLeft;
constexpr unsigned kKeyRightPressed = QWL::kWidgetPressCode + UIA::kMouseButtonRight;
constexpr unsigned kKeyLeftReleased = QWL::kWidgetReleaseCode + UIA::kMouseButtonLeft;
constexpr unsigned kKeyLeftDoubleClicked = QWL::kWidgetDoubleClickCode + UIA::kMouseButtonLeft;
constexpr unsigned kKeyLeftDragged = QWL::kWidgetDragMoveCode + UIA::kMouseButtonLeft;

// The context menus: their style, where they open against the pointer, their items.
constexpr const char* kMenuStyle = "TemplateEditStyle";
constexpr const char* kMenuId = "pContextMenu";
constexpr std::int32_t kMenuOffset = 6;
constexpr const char* kSplitZone = "Split key zone";
constexpr const char* kEnableZone = "Enable key zone";
constexpr const char* kDisableZone = "Disable key zone";
constexpr const char* kDeleteZone = "Delete key zone";
constexpr const char* kPlural = "s";

// The frame label over the attached keyboard.
constexpr const char* kFrameTextUnset = "<not set>";
constexpr const char* kFramePattern = "Plenara Dirix S%1%";
constexpr std::int32_t kFrameHeight = 14;
constexpr std::int32_t kFrameUnmeasuredWidth = 100;
// Used for measuring the frame while the model's key count is still 0.
constexpr std::uint32_t kUnreportedKeyCount = 49;

// The reverse of kShapeNames: a name's position is its KeyType value, so "whiteB" at position 4
// gives type 4. The array must keep the order of the enum. An unknown name gives none.
std::optional<KeyType> keyTypeOfShape(std::string_view name) {
    for (std::size_t type = 0; type < kShapeNames.size(); ++type)
        if (kShapeNames[type] == name)
            return static_cast<KeyType>(type);
    return std::nullopt;
}

} // namespace

// ---- the keyboard ----

PlenaraDirixKeyboardWidget::PlenaraDirixKeyboardWidget(PlenaraDirixWidget* picture, PlenaraDirixModelBase* model,
                                                       int keyTotal)
    : picture(picture), model(model), keyTotal(keyTotal), m_contentSize(kInitialContent) {
    setMinimumSize({kLeastContent, kLeastContent});
    // Without a model the keyboard still lays out and draws its keys, but it has no zones and
    // ignores edits.
    if (model != nullptr) {
        // A selection change shows through the selection's content, which follows it.
        m_selectionChanged = model->selectionChanged.connect([] {});
        m_selectionContentUpdated =
            model->selectionContentUpdated.connect([this](SelectionContentUpdateScope) { reloadZones(); });
        m_templateChanged = model->templateChanged.connect([this](bool) { reloadZones(); });
    }
    // The templates have to exist before applyStyle(), which reads sizes and pictures from them.
    createKeyShapes();
    createZoneBorders();
    applyStyle();
    reloadZones();
}

// The connected handlers capture this widget, so they are cut before its members go; a model that
// lives longer must not call into a destroyed keyboard.
PlenaraDirixKeyboardWidget::~PlenaraDirixKeyboardWidget() {
    m_templateChanged.disconnect();
    m_selectionContentUpdated.disconnect();
    m_selectionChanged.disconnect();
}

// Makes a hidden, disabled child that is never shown itself: it carries a "shape" property and
// serves as the place from which style pictures and sizes are read. The lists of templates do not
// keep it alive, so their users check that it still exists.
std::shared_ptr<QWL::Bar> PlenaraDirixKeyboardWidget::addTemplate(const char* id, const char* shape) {
    auto bar = std::make_shared<QWL::Bar>();
    addChild(bar, id);
    bar->setActive(false);
    bar->setVisible(false);
    bar->setEnabled(false);
    bar->setFreePosition(true);
    bar->setPosition({0, 0});
    bar->setSize({10, 10});
    bar->setProperty(WidgetPropertyNames::shape, shape);
    return bar;
}

void PlenaraDirixKeyboardWidget::createKeyShapes() {
    for (const std::string_view name : kShapeNames)
        m_keyShapeTemplates.push_back(addTemplate("KeyShape", std::string(name).c_str()));
}

void PlenaraDirixKeyboardWidget::createZoneBorders() {
    // The table's shape numbers are cast straight to KeyType and its border kinds become the
    // lookup keys of drawZoneBorder(). Both numberings must therefore agree: 5 has to be the black
    // key, and the edge bits have to be 1 for lower, 2 for upper and 3 for both.
    for (const auto& [shape, borders] : PlenaraDirixKeyPictures::table())
        for (const auto& [edge, name] : borders)
            m_zoneBorderTemplates[static_cast<KeyType>(shape)][edge] =
                addTemplate("KeyZoneBorder", std::string(name).c_str());
}

void PlenaraDirixKeyboardWidget::reloadZones() {
    if (model == nullptr)
        return;
    // Takes a fresh copy in the handler's order, so a position in m_zones is also the zone index
    // handed to the model and the handler.
    const QHL2::Plenara::DirixMK1::KeyZones zones = model->getMapHandler().getKeyZones();
    m_zones.assign(zones.zones().begin(), zones.zones().end());
    requestLayout();
    invalidate();
}

// Reads the size, margin and picture of the key shapes from their templates, then lays the keys
// out anew. Nothing happens while the widget has no pane.
void PlenaraDirixKeyboardWidget::applyStyle() {
    if (getPane() == nullptr)
        return;
    QWL::Bar::applyStyle();
    // The size is rebuilt from the minimum because the steps below can only enlarge it; without
    // this reset a style with smaller pictures would keep the old extent.
    m_contentSize = {kLeastContent, kLeastContent};
    m_shapes.clear();
    for (const std::weak_ptr<QWL::Bar>& weak : m_keyShapeTemplates) {
        const std::shared_ptr<QWL::Bar> shapeTemplate = weak.lock();
        const std::string* name = shapeTemplate ? shapeTemplate->findProperty(WidgetPropertyNames::shape) : nullptr;
        if (name == nullptr)
            continue;
        KeyGeometry shape;
        // The template is remembered beside its picture because drawKey() asks it again for the
        // picture at the paint's scale.
        shape.source = shapeTemplate;
        shape.picture = shapeTemplate->getStylePicture("picture", nullptr);
        shape.leftMargin = shapeTemplate->getStyleInt("outer-margin-left", 0);
        if (shape.picture != nullptr) {
            shape.width = shape.picture->width();
            shape.height = shape.picture->height();
        } else {
            shape.width = shapeTemplate->getStyleInt("width", kDefaultShapeWidth);
            shape.height = shapeTemplate->getStyleInt("height", kDefaultShapeHeight);
        }
        // The tallest shape sets the height: with white keys of 100 and black keys of 60 it
        // becomes 100.
        m_contentSize.height = std::max(m_contentSize.height, shape.height);
        if (const std::optional<KeyType> type = keyTypeOfShape(*name))
            m_shapes[*type] = shape;
    }
    // Has to follow the loop, since the layout skips keys whose shape is not in the table yet.
    layoutKeys();
    requestLayout();
}

// Places the notes from left to right by adding up margins and widths. A negative margin pulls a
// key over its neighbour: with x at 16, a margin of -5 and a width of 10, the key starts at 11 and
// x moves on to 21.
void PlenaraDirixKeyboardWidget::layoutKeys() {
    m_layout.clear();
    std::int32_t x = 0;
    for (int note = 0; note < keyTotal; ++note) {
        const KeyType type = PlenaraDirixKeys::keyTypeOfNote(note, keyTotal);
        const auto shape = m_shapes.find(type);
        // A key without a shape takes no room, so the following keys close up.
        if (shape == m_shapes.end())
            continue;
        x += shape->second.leftMargin;
        // Ordered by key type first and position second, which puts the black keys last. Painting
        // runs forward and so draws them over the white ones; hit tests run backward and so meet
        // them first.
        m_layout[{type, x}] = KeyEntry{true, shape->second, type, note, x};
        x += shape->second.width;
        m_contentSize.width = std::max(m_contentSize.width, x);
        // One scratch picture serves all keys, so it has to be large enough for the largest of
        // them.
        if (shape->second.picture != nullptr)
            PlenaraDirixKeys::growScratch(keyPicture, *shape->second.picture);
    }
}

// ---- drawing ----

void PlenaraDirixKeyboardWidget::paint(QWL::PaintContext& context) {
    QWL::Bar::paint(context);
    if ((context.phase & QWL::kPaintBackground) == 0)
        return;
    // Asked once per paint, so that all keys are drawn against the same selection.
    const std::set<int> selected = selectedIndices();
    for (const auto& [place, entry] : m_layout)
        drawKey(context, entry, selected);
}

// Decides how a key looks from the zone it lies in; a key outside the zones keeps the no-zone
// colour and no other mark.
PlenaraDirixKeys::KeyLook PlenaraDirixKeyboardWidget::keyLook(const KeyEntry& entry,
                                                              const std::set<int>& selected) const {
    PlenaraDirixKeys::KeyLook look{PlenaraDirixKeys::kNoZoneColour};
    const ZoneEdge place = zoneOfNote(entry.note);
    if (!isZone(place.zone))
        return look;
    const KeyZone& zone = m_zones[static_cast<std::size_t>(place.zone)];
    look.colour = QHL2::Interfaces::Palettes::Plenara[zone.colorIndex()].fullScale;
    // The selection marker goes on the white keys of a selected zone. A black key gets it only
    // when it is the whole zone, as in 61 to 61, which would otherwise show no marker at all.
    look.marker = selected.contains(place.zone) && (entry.type != KeyType::Black || zone.lowerKey() == zone.upperKey());
    look.tint = place.zone == m_hoveredZone;
    // Greyed when the transposed note leaves 0 to 127 or the zone is off: note 120 with a
    // transposition of 12 would sound as 132 and turns grey.
    const int sounding = zone.transpose() + entry.note;
    look.grey = sounding < 0 || sounding > kLastNote || zone.off();
    return look;
}

void PlenaraDirixKeyboardWidget::drawKey(QWL::PaintContext& context, const KeyEntry& entry,
                                         const std::set<int>& selected) {
    if (!entry.hasShape)
        return;
    if (entry.shape.picture != nullptr) {
        // The key's sizes are its scale-1 picture's; its pixels come from the picture drawn for the paint's scale.
        const std::shared_ptr<QWL::Bar> source = entry.shape.source.lock();
        // Rounded to a whole factor of at least 1: a scale of 1.5 asks for the picture at 2, one
        // of 0.4 for the picture at 1.
        const std::int32_t scale = std::max(1, static_cast<std::int32_t>(std::lround(context.getScale())));
        const std::shared_ptr<UIA::Picture> drawn =
            source != nullptr ? source->getStylePictureAtScale("picture", static_cast<float>(scale)) : nullptr;
        // The scaled picture counts only if its width fits exactly, such as 32 for a 16 wide key
        // at scale 2. Otherwise the scale-1 picture is rendered with factor 1, so that picture and
        // factor always match.
        const bool scaled = drawn != nullptr && drawn->width() == entry.shape.width * scale;
        PlenaraDirixKeys::renderKey(keyPicture, scaled ? *drawn : *entry.shape.picture, entry.type,
                                    keyLook(entry, selected), scaled ? scale : 1);
        // The target rectangle keeps the scale-1 size. The scratch picture must be drawn before
        // the next key is rendered into it.
        context.drawPicture({entry.x, 0, entry.x + entry.shape.width, entry.shape.height}, keyPicture, 0, true);
    }
    // Comes after the key's own picture so that the border lies on top; a key in the middle of a
    // zone has none.
    if (const ZoneEdge place = zoneOfNote(entry.note); isZone(place.zone) && place.edge != kInside)
        drawZoneBorder(context, entry, place.edge);
}

void PlenaraDirixKeyboardWidget::drawZoneBorder(QWL::PaintContext& context, const KeyEntry& entry, int edge) {
    // The keyboard's own ends are no zone borders.
    if (entry.note == 0) {
        if (edge == kLowerEdge)
            return;
        // A zone that is just note 0 has both edges on this key, of which the right one remains;
        // at note 127 the left one remains.
        if (edge == kBothEdges)
            edge = kUpperEdge;
    }
    if (entry.note == kLastNote) {
        if (edge == kUpperEdge)
            return;
        if (edge == kBothEdges)
            edge = kLowerEdge;
    }
    const auto borders = m_zoneBorderTemplates.find(entry.type);
    if (borders == m_zoneBorderTemplates.end())
        return;
    const auto border = borders->second.find(edge);
    if (border == borders->second.end())
        return;
    const std::shared_ptr<QWL::Bar> borderTemplate = border->second.lock();
    if (!borderTemplate || borderTemplate->findProperty(WidgetPropertyNames::shape) == nullptr)
        return;
    // This picture gives the size of the target rectangle, while the pixels come from the scaled
    // picture when there is one.
    UIA::Picture* picture = borderTemplate->getStylePicture("picture", nullptr);
    if (picture == nullptr)
        return;
    const std::shared_ptr<UIA::Picture> drawn = borderTemplate->getStylePictureAtScale("picture", context.getScale());
    context.drawPicture({entry.x, 0, entry.x + picture->width(), picture->height()}, drawn ? *drawn : *picture, 0,
                        true);
}

// ---- hit tests ----

PlenaraDirixKeyboardWidget::ZoneEdge PlenaraDirixKeyboardWidget::zoneOfNote(int note) const {
    for (std::size_t index = 0; index < m_zones.size(); ++index) {
        const KeyZone& zone = m_zones[index];
        if (zone.lowerKey() <= note && note <= zone.upperKey())
            return {static_cast<int>(index),
                    (note == zone.lowerKey() ? kLowerEdge : 0) | (note == zone.upperKey() ? kUpperEdge : 0)};
    }
    return {};
}

// Searches the whole layout, because it is ordered by key type and not by note. A note that was
// not laid out gives a default entry, which callers recognise by hasShape.
PlenaraDirixKeyboardWidget::KeyEntry PlenaraDirixKeyboardWidget::keyOfNote(int note) const {
    for (const auto& [place, entry] : m_layout)
        if (entry.note == note)
            return entry;
    return {};
}

// Looks at x alone, so a drag goes on while the pointer is above or below the keys. Where keys
// overlap the black one wins, even below its lower end. The result points into the layout and is
// valid until the next layoutKeys().
const PlenaraDirixKeyboardWidget::KeyEntry* PlenaraDirixKeyboardWidget::keyAt(const QWL::Point& point) const {
    if (point.x >= m_contentSize.width)
        return nullptr;
    for (auto entry = m_layout.rbegin(); entry != m_layout.rend(); ++entry)
        if (entry->second.x <= point.x && point.x < entry->second.x + entry->second.shape.width)
            return &entry->second;
    return nullptr;
}

// Unlike keyAt() this respects the key heights: below a black key the white key under it is found.
int PlenaraDirixKeyboardWidget::zoneAt(const QWL::Point& point) const {
    if (point.x >= m_contentSize.width || point.y >= m_contentSize.height)
        return -1;
    for (auto entry = m_layout.rbegin(); entry != m_layout.rend(); ++entry) {
        const KeyEntry& key = entry->second;
        // A key outside the zones does not end the search, so a key lying beneath it may still
        // give a zone.
        if (key.x <= point.x && point.x < key.x + key.shape.width && point.y < key.shape.height)
            if (const int zone = zoneOfNote(key.note).zone; zone != -1)
                return zone;
    }
    return -1;
}

// Tells whether the point is on the first or last key of the zone. It compares x alone, so a point
// on a black key that overlaps the white edge key also counts as the edge. Between the two keys
// the result has zone -1.
PlenaraDirixKeyboardWidget::ZoneEdge PlenaraDirixKeyboardWidget::edgeAt(int zone, const QWL::Point& point) const {
    if (!isZone(zone))
        return {};
    const auto onKey = [&point](const KeyEntry& key) {
        return key.hasShape && key.x <= point.x && point.x < key.x + key.shape.width;
    };
    // The lower key is tested first; for a single-key zone that already gives both edges.
    const KeyZone& held = m_zones[static_cast<std::size_t>(zone)];
    if (onKey(keyOfNote(held.lowerKey())))
        return zoneOfNote(held.lowerKey());
    if (onKey(keyOfNote(held.upperKey())))
        return zoneOfNote(held.upperKey());
    return {};
}

// ---- pointer ----

void PlenaraDirixKeyboardWidget::onPointer(unsigned code, void* data) {
    const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
    const QWL::Point point = mouse != nullptr ? QWL::Point{mouse->x, mouse->y} : QWL::Point{};
    const std::uint32_t modifiers = mouse != nullptr ? mouse->modifiers : 0;
    // The position from before leaving is kept, since popUpMenu() opens the menu at the last one
    // seen.
    if (code != UIA::kPointerLeaveEventCode)
        m_pointer = point;
    switch (code) {
    case UIA::kPointerMoveEventCode:
    case UIA::kPointerEnterEventCode:
        setHoveredZone(zoneAt(point));
        break;
    case UIA::kPointerLeaveEventCode:
        setHoveredZone(-1);
        break;
    case kKeyLeftPressed:
        onLeftPress(point, modifiers);
        break;
    case kKeyRightPressed: {
        const int zone = zoneAt(point);
        if (!isZone(zone))
            break;
        const std::set<int> selected = selectedIndices();
        // A right click inside a selection of several zones keeps it and offers the menu for all
        // of them. Anywhere else the clicked zone becomes the only selected one first.
        if (selected.contains(zone) && selected.size() != 1) {
            showSelectionMenu();
        } else {
            selectZone(zone);
            const KeyEntry* key = keyAt(point);
            // A note of -1 means no key was hit; the split then finds it outside the zone and does
            // nothing.
            showZoneMenu(zone, key != nullptr ? key->note : -1);
        }
        break;
    }
    case kKeyLeftReleased:
        m_drag = {};
        break;
    case kKeyLeftDoubleClicked:
        // Handled as a press first, so that a plain double click has selected its zone by the time
        // editing is requested.
        onLeftPress(point, modifiers);
        if (picture != nullptr)
            picture->emitEditRequested();
        break;
    case kKeyLeftDragged:
        // Set only by a plain press on an edge key, so dragging from elsewhere changes nothing.
        if (m_drag.zone != -1)
            dragZoneEdge(point);
        break;
    default:
        break;
    }
}

void PlenaraDirixKeyboardWidget::setHoveredZone(int zone) {
    // Pointer moves within one zone end here and cost neither a layout nor a repaint.
    if (zone == m_hoveredZone)
        return;
    m_hoveredZone = zone;
    requestLayout();
    invalidate();
}

void PlenaraDirixKeyboardWidget::onLeftPress(const QWL::Point& point, std::uint32_t modifiers) {
    const bool ctrl = (modifiers & UIA::kModifierCtrl) != 0;
    const bool shift = (modifiers & UIA::kModifierShift) != 0;
    const ZoneEdge edge = edgeAt(zoneAt(point), point);
    // Inside a zone edgeAt() reports no zone, so the zone under the point is used instead.
    const int zone = edge.zone != -1 ? edge.zone : zoneAt(point);
    if (!isZone(zone))
        return;
    // Ctrl goes before Shift when both are held, and neither of them starts a drag.
    if (ctrl) {
        toggleZoneSelection(zone);
    } else if (shift) {
        extendZoneSelection(zone);
    } else {
        // On a zone's first or last key the press starts a drag of that boundary.
        if (edge.zone != -1 && edge.edge != kInside)
            m_drag = edge;
        selectZone(zone);
    }
}

// Moves the held boundary to the key under the pointer, once per key reached. The zone is read
// from the handler at each step, since the local copy follows only after the signal at the end.
void PlenaraDirixKeyboardWidget::dragZoneEdge(const QWL::Point& point) {
    const KeyEntry* key = keyAt(point);
    if (key == nullptr || m_drag.zone == -1 || model == nullptr)
        return;
    QHL2::Plenara::DirixMK1::MapHandler& handler = model->getMapHandler();
    const auto index = static_cast<std::size_t>(m_drag.zone);
    KeyZone zone;
    // A zone that went away while the button was held is not dragged.
    if (!handler.getKeyZone(index, zone))
        return;
    const int note = key->note;
    switch (m_drag.edge) {
    case kLowerEdge:
        // Moves that stay on the same key return before writing or sending a signal.
        if (note == zone.lowerKey())
            return;
        // The bound that is not dragged is passed as -1.
        handler.setKeyZoneRange(index, note, -1);
        break;
    case kUpperEdge:
        if (note == zone.upperKey())
            return;
        handler.setKeyZoneRange(index, -1, note);
        break;
    case kBothEdges:
        // A single-key zone becomes a zone dragged by the edge the pointer went to.
        if (note < zone.lowerKey()) {
            // With zone 60 to 60 and the pointer at 57 the drag turns into one of the lower edge,
            // and later moves take that case. At 61 or above it becomes the upper edge; on 60
            // itself nothing is decided yet.
            m_drag.edge = kLowerEdge;
            selectZone(m_drag.zone);
            handler.setKeyZoneRange(index, note, -1);
        } else if (note > zone.upperKey()) {
            m_drag.edge = kUpperEdge;
            selectZone(m_drag.zone);
            handler.setKeyZoneRange(index, -1, note);
        } else {
            return;
        }
        break;
    default:
        return;
    }
    // The model's selected zones are brought up to date before the signal, so that its listeners
    // see the new range. This widget is one of them and reloads its zones there.
    model->refreshSelectedKeyZones();
    model->selectionContentUpdated(SelectionContentUpdateScope::Templates);
}

// ---- selection ----

std::set<int> PlenaraDirixKeyboardWidget::selectedIndices() const {
    return model != nullptr ? model->selectedKeyZoneIndices() : std::set<int>{};
}

void PlenaraDirixKeyboardWidget::selectZone(int index) {
    if (model != nullptr)
        model->setSelectedKeyZones({index});
}

void PlenaraDirixKeyboardWidget::toggleZoneSelection(int index) {
    if (model == nullptr)
        return;
    std::set<int> selected = selectedIndices();
    // erase() returns 0 when the zone was not selected, and then it is added. Toggling the only
    // selected zone leaves an empty selection.
    if (selected.erase(index) == 0)
        selected.insert(index);
    model->setSelectedKeyZones(selected);
}

// Shift-click: selects everything from the clicked zone to the anchor, keeps the selected run that
// continues directly behind the anchor and drops the rest. With zones 2, 3 and 6 selected, a click
// on 0 takes 2 as anchor and gives 0, 1, 2 and 3; zone 4 breaks the run, so 6 is dropped.
void PlenaraDirixKeyboardWidget::extendZoneSelection(int index) {
    if (model == nullptr)
        return;
    const std::set<int> selected = selectedIndices();
    // The anchor: the nearest other selected zone, the lower one on equal distances.
    int anchor = -1;
    // Larger than the distance between two valid indices, so the first other zone is accepted. As
    // the set ascends and the comparison is strict, a tie stays with the lower zone.
    int distance = kMaxZones;
    for (const int other : selected)
        if (other != index && std::abs(other - index) < distance) {
            anchor = other;
            distance = std::abs(other - index);
        }
    // With no other zone selected there is nothing to extend to, so the click acts like one with
    // Ctrl.
    if (anchor == -1) {
        toggleZoneSelection(index);
        return;
    }
    const int count = std::min(kMaxZones, static_cast<int>(m_zones.size()));
    std::set<int> result = selected;
    // Walking away from the index past the anchor, the selected run that adjoins the anchor stays.
    const auto walk = [&](int k, bool outsideIndex, bool betweenIndexAndAnchor, bool& inRun) {
        if (k >= count)
            return;
        // Zones on the far side of the clicked one, seen from the anchor, are deselected.
        if (outsideIndex) {
            result.erase(k);
        } else if (betweenIndexAndAnchor) {
            result.insert(k);
        } else if (!inRun || !selected.contains(k)) {
            inRun = false;
            result.erase(k);
        }
    };
    bool inRun = true;
    if (index < anchor) {
        // The direction matters: the walk has to reach the anchor before the zones behind it,
        // because the first unselected zone there ends the run for good. With the anchor below the
        // index it therefore runs downward.
        for (int k = 0; k < kMaxZones; ++k)
            walk(k, k < index, k <= anchor, inRun);
    } else {
        for (int k = kMaxZones - 1; k >= 0; --k)
            walk(k, k > index, k >= anchor, inRun);
    }
    model->setSelectedKeyZones(result);
}

// ---- menus ----

void PlenaraDirixKeyboardWidget::popUpMenu(const std::function<void(QWL::MenuBar&)>& fill) {
    auto popup = std::make_shared<QWL::PopupMenu>(true);
    popup->initPopupMenu(kMenuStyle);
    popup->getMenu()->items.clear();
    fill(*popup->getMenu());
    popup->setAnchorPoint({m_pointer.x - kMenuOffset, m_pointer.y - kMenuOffset});
    addChild(popup, kMenuId);
}

void PlenaraDirixKeyboardWidget::showZoneMenu(int zone, int key) {
    popUpMenu([this, zone, key](QWL::MenuBar& menu) { fillZoneMenu(menu, zone, key); });
}

void PlenaraDirixKeyboardWidget::showSelectionMenu() {
    popUpMenu([this](QWL::MenuBar& menu) { fillSelectionMenu(menu); });
}

void PlenaraDirixKeyboardWidget::fillZoneMenu(QWL::MenuBar& menu, int zone, int key) {
    if (!isZone(zone))
        return;
    const KeyZone& held = m_zones[static_cast<std::size_t>(zone)];
    // Splitting needs room for one more zone and at least two keys to share out.
    if (m_zones.size() < static_cast<std::size_t>(kMaxZones) && held.keyCount() > 1)
        menu.addItem(kSplitZone, [this, zone, key] { onSplitZone(zone, key); });
    if (held.off())
        menu.addItem(kEnableZone, [this, zone] { onEnableZone(zone); });
    else
        menu.addItem(kDisableZone, [this, zone] { onDisableZone(zone); });
    // The last remaining zone cannot be deleted.
    if (m_zones.size() >= 2)
        menu.addItem(kDeleteZone, [this, zone] { onDeleteZone(zone); });
}

void PlenaraDirixKeyboardWidget::fillSelectionMenu(QWL::MenuBar& menu) {
    if (model == nullptr)
        return;
    bool anyOff = false;
    bool anyOn = false;
    // Sets one of the two flags per zone, so a mixed selection gets both the enable and the
    // disable item.
    for (const auto& [index, zone] : model->selectedKeyZones)
        (zone.off() ? anyOff : anyOn) = true;
    const std::size_t count = model->selectedKeyZones.size();
    const std::string suffix = count >= 2 ? kPlural : "";
    if (anyOff)
        menu.addItem(kEnableZone + suffix, [this] { onEnableSelectedZones(); });
    if (anyOn)
        menu.addItem(kDisableZone + suffix, [this] { onDisableSelectedZones(); });
    // Deleting is offered only while at least one zone would remain.
    if (count < m_zones.size())
        menu.addItem(kDeleteZone + suffix, [this] { onDeleteSelectedZones(); });
}

// Asks the handler and not the local copy, because the zones may have changed between opening the
// menu and choosing an item. The sign is tested first, as -1 would become a huge index in the
// cast.
bool PlenaraDirixKeyboardWidget::templateHasZone(int zone) const {
    KeyZone current;
    return model != nullptr && zone >= 0 && model->getMapHandler().getKeyZone(static_cast<std::size_t>(zone), current);
}

void PlenaraDirixKeyboardWidget::onSplitZone(int zone, int key) {
    KeyZone current;
    // The key must still lie in the zone the menu was opened over.
    if (model == nullptr || zone < 0 || !model->getMapHandler().getKeyZone(static_cast<std::size_t>(zone), current) ||
        key < current.lowerKey() || key > current.upperKey())
        return;
    model->splitKeyZone(key);
}

void PlenaraDirixKeyboardWidget::onEnableZone(int zone) {
    if (templateHasZone(zone))
        model->enableKeyZone(zone);
}

void PlenaraDirixKeyboardWidget::onDisableZone(int zone) {
    if (templateHasZone(zone))
        model->disableKeyZone(zone);
}

void PlenaraDirixKeyboardWidget::onDeleteZone(int zone) {
    if (templateHasZone(zone))
        model->deleteKeyZone(zone);
}

void PlenaraDirixKeyboardWidget::onEnableSelectedZones() {
    // The loop runs over a copy of the selection, so changes the model makes to its own do not
    // disturb it.
    for (const int index : selectedIndices())
        onEnableZone(index);
}

void PlenaraDirixKeyboardWidget::onDisableSelectedZones() {
    for (const int index : selectedIndices())
        onDisableZone(index);
}

void PlenaraDirixKeyboardWidget::onDeleteSelectedZones() {
    // The indices are taken before the first deletion, the highest deleted first.
    const std::set<int> selected = selectedIndices();
    // Zones are addressed by position: deleting 1 before 3 would move the latter to 2, and the
    // second call would hit the wrong zone.
    for (auto index = selected.rbegin(); index != selected.rend(); ++index)
        onDeleteZone(*index);
}

// ---- the key bed ----

PlenaraDirixKeybedWidget::PlenaraDirixKeybedWidget(PlenaraDirixWidget* picture, PlenaraDirixModelBase* model)
    : picture(picture), model(model) {
    initBar(kKeybedDirection, "KeybedPanel");
    keyboardFrame = std::make_shared<QWL::Label>();
    addChild(keyboardFrame, "KeyboardFrame");
    keyboardFrame->initLabel(kFrameTextUnset, nullptr);
    keyboardFrame->setFreePosition(true);
    // Hidden until afterLayout() has found its place over the keyboard.
    keyboardFrame->setVisible(false);
    keyzoneEditor = std::make_shared<PlenaraDirixKeyboardWidget>(picture, model, kKeyTotal);
    addChild(keyzoneEditor, "KeyzoneEditor");
    keyzoneEditor->initBar(kKeybedDirection, kKeyboardStyleName);
    octaveLabels = std::make_shared<QWL::Bar>();
    addChild(octaveLabels, "OctaveLabels");
    octaveLabels->initBar(QWL::kDirectionRightToLeft, "OctaveLabels");
}

// Places the frame label over the keys the connected unit covers. It runs after the base layout,
// because it needs the keyboard's final position and size.
void PlenaraDirixKeybedWidget::afterLayout() {
    QWL::Bar::afterLayout();
    if (keyzoneEditor == nullptr || model == nullptr)
        return;
    if (!model->isConnected()) {
        keyboardFrame->setVisible(false);
        return;
    }
    // Loaded once, so that the measuring and the text work from the same count.
    const std::uint32_t keys = model->keyCount.load();
    const int measured = static_cast<int>(keys != 0 ? keys : kUnreportedKeyCount);
    const int root = static_cast<int>(model->rKey.load());
    const PlenaraDirixKeyboardWidget& keyboard = *keyzoneEditor;
    // The distance from key 0 to the key just past the range equals the width of that many keys;
    // 49 keys are measured up to note 49. If that key is not laid out and the result is not
    // positive, the fixed width is used.
    std::int32_t width = keyboard.keyOfNote(measured).x - keyboard.keyOfNote(0).x;
    if (width <= 0)
        width = kFrameUnmeasuredWidth;
    // Starts at the unit's root key and sits directly above the keyboard.
    const QWL::Point position{keyboard.getPosition().x + keyboard.keyOfNote(root).x,
                              keyboard.getPosition().y - kFrameHeight};
    const std::int32_t rightEdge = keyboard.getPosition().x + keyboard.getSize().width;
    // Cut off at the keyboard's right end: from 700 with a width of 300 and an edge at 900, 200
    // remain.
    if (position.x + width > rightEdge)
        width = rightEdge - position.x;
    const QWL::Size size{width, kFrameHeight};
    // A visible label already in place is left alone, so repeated layout passes do not keep
    // repainting it.
    if (keyboardFrame->isVisible() && keyboardFrame->getSize() == size && keyboardFrame->getPosition() == position)
        return;
    const std::string text = formatOneArgument(kFramePattern, std::to_string(keys));
    if (keyboardFrame->getText() != text)
        keyboardFrame->setText(text);
    keyboardFrame->setPosition(position);
    keyboardFrame->setSize(size);
    keyboardFrame->invalidate();
    keyboardFrame->setVisible(true);
}

} // namespace OV

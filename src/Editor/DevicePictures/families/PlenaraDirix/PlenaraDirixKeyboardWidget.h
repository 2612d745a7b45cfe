#pragma once

// The key bed of the keyboard picture: a keyboard of all 128 MIDI notes on which the template's key zones are shown
// in their colours and edited with the pointer, and the frame label over the attached keyboard's range.
//
// The keyboard's geometry is the style sheet's: six hidden template bars, one per key shape (property "shape"), get
// their key pictures ("image") and left margins ("outer-margin-left") from it, and eighteen more the pictures of
// the zone borders. Every style step lays the notes out again from them; a shape without a template rule is not laid
// out, drawn or hit. Painting renders each key through one scratch picture: the light guide in the zone's colour,
// the selection marker, the hover tint and the grey of a zone that is off or transposed out of the MIDI range.
//
// Pointer: a press selects the zone under it (Ctrl toggles, else Shift extends), a press on a zone's first or last
// key drags that boundary, a right press opens the zone's menu or, over a selection of several zones, the selection's
// menu. UI thread only.

#include "PlenaraDirix/PlenaraDirixKeys.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/PlenaraDirix.h"
#include "OV/QWL/Bar.h"
#include "OV/UIA/Picture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace OV {

namespace QWL {
class Label;
class MenuBar;
class PopupMenu;
} // namespace QWL

class PlenaraDirixModelBase;
class PlenaraDirixWidget;

class PlenaraDirixKeyboardWidget : public QWL::Bar {
public:
    using KeyType = PlenaraDirixKeys::KeyType;
    using KeyZone = QHL2::Plenara::DirixMK1::KeyZone;

    // One key shape as the style gives it; the picture is the style's.
    struct KeyGeometry {
        std::int32_t width = 0;
        std::int32_t height = 0;
        UIA::Picture* picture = nullptr;
        std::int32_t leftMargin = 0;
        // The shape's template, whose picture is drawn at the paint's scale.
        std::weak_ptr<QWL::Bar> source;
    };
    // One laid-out note; an entry without shape stands for a note that is not laid out.
    struct KeyEntry {
        bool hasShape = false;
        KeyGeometry shape;
        KeyType type = KeyType::Black;
        int note = -1;
        std::int32_t x = 0;
    };
    // A zone and the edge kind of a note in it: 0 inside, 1 its lower key, 2 its upper key, 3 both.
    struct ZoneEdge {
        int zone = -1;
        int edge = 0;
        friend bool operator==(const ZoneEdge&, const ZoneEdge&) = default;
    };
    static constexpr int kInside = 0;
    static constexpr int kLowerEdge = 1;
    static constexpr int kUpperEdge = 2;
    static constexpr int kBothEdges = 3;

    PlenaraDirixKeyboardWidget(PlenaraDirixWidget* picture, PlenaraDirixModelBase* model, int keyTotal);
    // Cuts exactly its own three connections to the model's signals: other listeners of the same signals stay.
    ~PlenaraDirixKeyboardWidget() override;

    // The key shapes from the style, then the layout (only while the widget is in a pane).
    void applyStyle() override;
    void paint(QWL::PaintContext& context) override;
    void onPointer(unsigned code, void* data) override;

    // The template's zones again, and a layout (which repaints).
    void reloadZones();
    void layoutKeys();

    // ---- hit tests, in the widget's coordinates ----
    // The first zone in list order that holds the note, with the note's edge kind; (-1, 0) for none.
    ZoneEdge zoneOfNote(int note) const;
    // The note's layout entry; an entry without shape when the note is not laid out.
    KeyEntry keyOfNote(int note) const;
    // The top-most key under x (black keys first); y is not tested. None at or past the content width.
    const KeyEntry* keyAt(const QWL::Point& point) const;
    // The zone of the top-most key under the point that is in a zone, its height tested; -1 for none.
    int zoneAt(const QWL::Point& point) const;
    // The zone's edge under the point: the lower key's, else the upper key's; (-1, 0) elsewhere.
    ZoneEdge edgeAt(int zone, const QWL::Point& point) const;

    // ---- selection, each ending in the model's setSelectedKeyZones ----
    void selectZone(int index);
    void toggleZoneSelection(int index);
    // From the selected zone nearest to the index up to the index, the selected run beyond that zone kept.
    void extendZoneSelection(int index);

    // ---- menus ----
    void showZoneMenu(int zone, int key);
    void showSelectionMenu();
    void fillZoneMenu(QWL::MenuBar& menu, int zone, int key);
    void fillSelectionMenu(QWL::MenuBar& menu);

    // How the key of the entry is drawn: its zone's colour, the marker of a selected zone (on a black key only
    // for a single-key zone), the tint of the hovered zone, the grey of a zone that is off or that transposes the
    // note out of 0-127; a note in no zone is light grey.
    PlenaraDirixKeys::KeyLook keyLook(const KeyEntry& entry, const std::set<int>& selected) const;

    // What the drawing and the hit tests use.
    const std::map<std::pair<KeyType, std::int32_t>, KeyEntry>& layout() const { return m_layout; }
    const std::vector<KeyZone>& zones() const { return m_zones; }
    QWL::Size contentSize() const { return m_contentSize; }
    int hoveredZone() const { return m_hoveredZone; }
    ZoneEdge drag() const { return m_drag; }

    // The picture the keys are rendered into before they are drawn; empty until the keys are laid out.
    UIA::Picture keyPicture;
    PlenaraDirixWidget* picture;
    PlenaraDirixModelBase* model;
    const int keyTotal;

private:
    void createKeyShapes();
    void createZoneBorders();
    std::shared_ptr<QWL::Bar> addTemplate(const char* id, const char* shape);
    void drawKey(QWL::PaintContext& context, const KeyEntry& entry, const std::set<int>& selected);
    void drawZoneBorder(QWL::PaintContext& context, const KeyEntry& entry, int edge);
    void onLeftPress(const QWL::Point& point, std::uint32_t modifiers);
    void dragZoneEdge(const QWL::Point& point);
    void setHoveredZone(int zone);
    // A context menu that fill makes, opened at the pointer.
    void popUpMenu(const std::function<void(QWL::MenuBar&)>& fill);
    // The menus' actions: each changes nothing for a zone the template no longer has.
    void onSplitZone(int zone, int key);
    void onEnableZone(int zone);
    void onDisableZone(int zone);
    void onDeleteZone(int zone);
    void onEnableSelectedZones();
    void onDisableSelectedZones();
    void onDeleteSelectedZones();
    bool templateHasZone(int zone) const;
    bool isZone(int index) const { return index >= 0 && static_cast<std::size_t>(index) < m_zones.size(); }
    std::set<int> selectedIndices() const;

    std::map<KeyType, KeyGeometry> m_shapes;
    std::vector<KeyZone> m_zones;
    std::map<std::pair<KeyType, std::int32_t>, KeyEntry> m_layout;
    std::vector<std::weak_ptr<QWL::Bar>> m_keyShapeTemplates;
    std::map<KeyType, std::map<int, std::weak_ptr<QWL::Bar>>> m_zoneBorderTemplates;
    ZoneEdge m_drag;
    QWL::Size m_contentSize{100, 100};
    int m_hoveredZone = -1;
    // Where the last pointer event was, in the widget: the menus open there.
    QWL::Point m_pointer;

    GP::ScopedConnection m_selectionChanged;
    GP::ScopedConnection m_selectionContentUpdated;
    GP::ScopedConnection m_templateChanged;
};

// The lower panel: the frame label over the attached keyboard's range, the key-zone editor and the octave labels.
class PlenaraDirixKeybedWidget : public QWL::Bar {
public:
    // The key-zone editor covers every MIDI note.
    static constexpr int kKeyTotal = 128;

    PlenaraDirixKeybedWidget(PlenaraDirixWidget* picture, PlenaraDirixModelBase* model);

    // Places the frame label over the attached keyboard's keys, from its root key and as wide as its key count;
    // hidden while the keyboard is not connected.
    void afterLayout() override;

    PlenaraDirixWidget* picture;
    PlenaraDirixModelBase* model;
    std::shared_ptr<PlenaraDirixKeyboardWidget> keyzoneEditor;
    // Placed by its own position and hidden until the key bed has measured an attached keyboard.
    std::shared_ptr<QWL::Label> keyboardFrame;
    std::shared_ptr<QWL::Bar> octaveLabels;
};

} // namespace OV

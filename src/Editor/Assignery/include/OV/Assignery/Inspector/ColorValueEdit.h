#pragma once

// The inspector's colour edit: a caption left of a menu button ("ColorEditMenu") that shows the chosen LED colour as
// a swatch and its name. Its menu holds one row, "ColorMatrix", in which a matrix of the 16 hues and one extra cell
// (White or Black, as the owner allows) is picked by a click; the pick goes to the owner's colour-chosen handler.
// Colour indexes are those of the LED colour table: 0-15 the hues, 16 Black, 17 Grey, 18 White. UI thread only.

#include "OV/Assignery/Inspector/ChoiceEdits.h"
#include "OV/QHL2/Palette.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Menu.h"

namespace OV {

class ColorValueEdit : public QWL::Bar, public IWidgetCreator {
public:
    static constexpr int32_t kWhite = 18;
    static constexpr int32_t kBlack = 16;
    static constexpr int32_t kLastColour = 18;
    static constexpr int32_t kMatrixWidth = 107;
    static constexpr int32_t kMatrixHeight = 217;

    // The menu button: paints the swatch of its colour after its own face.
    class tButtonMenuButton : public QWL::ButtonMenu {
    public:
        explicit tButtonMenuButton(ColorValueEdit& edit) : m_edit(edit) {}
        void paint(QWL::PaintContext& context) override;
        // Mixed shows "..."; a colour of the table shows five spaces (room for the swatch) and its name; a larger
        // index leaves the text and paints no swatch.
        void setColor(int32_t index, bool mixed);
        int32_t getColor() const { return m_color; }
        bool isMixed() const { return m_mixed; }

    private:
        ColorValueEdit& m_edit;
        int32_t m_color = 0;
        bool m_mixed = false;
    };

    // The colour matrix inside the open menu's row.
    class tMenuButton : public QWL::Button {
    public:
        tMenuButton(const QHL2::Interfaces::Palette* table, int32_t highlighted, bool allowWhite, bool allowBlack);
        void paint(QWL::PaintContext& context) override;
        void setHighlighted(int32_t index) { m_highlighted = index; }
        int32_t getHighlighted() const { return m_highlighted; }

    private:
        void paintCell(QWL::PaintContext& context, int32_t x, int32_t y, int32_t index) const;

        const QHL2::Interfaces::Palette* m_table;
        int32_t m_highlighted;
        bool m_allowWhite;
        bool m_allowBlack;
    };

    explicit ColorValueEdit(const std::string& caption);
    ~ColorValueEdit() override;

    void setColorChosenHandler(std::function<void(int32_t)> handler) { m_colorChosen = std::move(handler); }
    void setAllowWhite(bool allow) { m_allowWhite = allow; }
    void setAllowBlack(bool allow) { m_allowBlack = allow; }
    // Stores the index and shows it (mixed as "...").
    void setCurrentColor(int32_t index, bool mixed);

    // A click at (x, y) in the matrix row; what it picks (the index, or -1 for nothing) under the current flags.
    int32_t pickAt(int32_t x, int32_t y) const;
    // The click: picks, tells the handler, shows the colour and highlights it in the open matrix.
    void onMatrixClicked(int32_t x, int32_t y);
    // The menu row of the matrix is being shown: the matrix goes into it.
    void decorateMatrixRow(QWL::Button& row);

    tButtonMenuButton& getMenuButton() const { return *m_menu; }
    tMenuButton* getMatrix() const { return m_matrix.get(); }
    int32_t getCurrentColor() const { return m_current; }
    const QHL2::Interfaces::Palette* getTable() const { return m_table; }

private:
    std::function<void(int32_t)> m_colorChosen;
    const QHL2::Interfaces::Palette* m_table;
    int32_t m_current = 0;
    bool m_allowWhite = true;
    bool m_allowBlack = false;
    std::shared_ptr<tButtonMenuButton> m_menu;
    std::shared_ptr<tMenuButton> m_matrix;
};

} // namespace OV

#pragma once
#include "report/Layout.h"
#include "report/Template.h"
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace sd::report {

// The page canvas of the designer: bands stacked from top to bottom with their elements.
// Click selects, dragging moves, the handles resize, and a band's lower edge sets its height.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(Template *t, QWidget *parent = nullptr);

    void setSelection(int band, int element);
    int selectedBand() const { return m_band; }
    int selectedElement() const { return m_element; }
    double pxPerMm() const { return m_k; }
    // Where an element or a band's area lies on the canvas, in widget pixels.
    QRectF elementRect(int band, int element) const;
    QRectF bandArea(int band) const;
    void relayout(); // after the template's bands or page changed

signals:
    void selectionChanged();
    void geometryEdited(); // an element moved or resized, or a band's height changed

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    double bandTop(int band) const; // top of the band's area in pixels
    int handleAt(const QPointF &p) const;
    void clampToBand(Element &e, const Band &b) const;

    Template *m_t;
    double m_k = 96 / 25.4;
    int m_band = -1, m_element = -1;
    Drag m_drag = Drag::None;
    int m_handle = -1;
    QPointF m_pressPos;
    QRectF m_startRect;
    double m_startHeight = 0;
};

// The report designer, captioned "ReportBuilder" as the users know it. Works on a copy of the
// template and writes it back to the template file on save.
class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    DesignerWindow(const QString &path, const Template &t, const ReportData &data = {}, QWidget *parent = nullptr);

    const Template &layoutTemplate() const { return m_t; }
    QString fileName() const { return m_path; }
    bool isModified() const { return m_modified; }
    bool savedOnce() const { return m_savedOnce; }
    Template savedTemplate() const { return m_saved; }

    // Writes the template to its file; tells the user and returns false when that fails.
    bool save();

    // Selection and editing, as the menus and the canvas do them.
    bool selectElement(const QString &name);
    QString selectedName() const;
    void addElement(ElementKind kind);
    void removeSelected();
    bool editPageSettings(); // runs the page settings dialog
    DesignerCanvas *canvas() const { return m_canvas; }

protected:
    void closeEvent(QCloseEvent *) override;
    void reject() override;

private:
    void buildMenus();
    QWidget *buildProperties();
    void loadProperties();
    void applyProperties();
    void setModified();
    int targetBand() const;
    QStringList fieldNames(Pipeline p) const;
    bool confirmClose();

    QString m_path;
    Template m_t;
    Template m_saved;
    ReportData m_data;
    bool m_modified = false;
    bool m_savedOnce = false;
    bool m_loading = false;
    DesignerCanvas *m_canvas = nullptr;
    QLabel *m_status = nullptr;

    // property panel
    QStackedWidget *m_props = nullptr;
    QLabel *m_kind = nullptr;
    QLineEdit *m_name = nullptr, *m_text = nullptr, *m_format = nullptr;
    QComboBox *m_field = nullptr, *m_pipeline = nullptr, *m_aggregate = nullptr, *m_system = nullptr, *m_align = nullptr;
    QFontComboBox *m_font = nullptr;
    QDoubleSpinBox *m_size = nullptr, *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr, *m_lineWidth = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_visible = nullptr, *m_frame = nullptr, *m_wrap = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QCheckBox *m_bandVisible = nullptr;
    QLabel *m_bandName = nullptr;
};

} // namespace sd::report

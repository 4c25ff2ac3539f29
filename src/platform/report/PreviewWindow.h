#pragma once
#include "report/Layout.h"
#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace sd::report {

class PageView;

// The print preview: pages through the report, zooms, prints with the printer set-up dialog and
// saves the report as a PDF file.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(const Document &doc, QWidget *parent = nullptr);

    int currentPage() const { return m_page; } // 0-based
    void setPage(int page);
    // Zoom as a factor of the paper's real size on screen (1 = 100 %).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();

    // Asks for the printer and prints; tells the user when no printer is installed.
    void printWithDialog();
    // Asks for a file name and saves the report as PDF.
    void savePdfWithDialog();
    bool savePdf(const QString &path); // tells the user when the file cannot be written

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateView();

    Document m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    enum class Fit { None, Width, Page } m_fit = Fit::None;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageSpin = nullptr;
    QLabel *m_pageCount = nullptr;
    QComboBox *m_zoomBox = nullptr;
};

} // namespace sd::report

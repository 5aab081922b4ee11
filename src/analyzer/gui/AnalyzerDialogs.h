#pragma once
// The small windows of the "Bode Plotter": the "Frequency Step" and "Wait Time" lists, the
// "Color" dialog and the colours of multiple traces, the "Add Text" window, and the help
// dialogs "Bode Plot" and "Phase Plot" with their "Do not show this again" box.

#include "analyzer/BodePlot.h"
#include "base/Prompts.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tarvik {

class AnalyzerController;

// A list to choose one entry from, with "OK" and "Cancel".
class ChoiceDialog : public QDialog {
    Q_OBJECT
public:
    ChoiceDialog(const QString& title, QWidget* parent = nullptr);
    void setChoices(const QStringList& choices, int current);
    int choice() const;
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list;
};

// "Bode Plot" and "Phase Plot": a text, "OK" and "Do not show this again".
class HelpDialog : public QDialog {
    Q_OBJECT
public:
    HelpDialog(const QString& title, const QString& text, QWidget* parent = nullptr);
    bool doNotShowAgain() const;

private:
    QCheckBox* m_doNotShow;
};

// "Color": the plot's seven colours, each from the system colour dialog, with a preview.
class ColorDialog : public QDialog {
    Q_OBJECT
public:
    ColorDialog(Prompts& prompts, QWidget* parent = nullptr);
    void setColors(const PlotColors& colors);
    const PlotColors& colors() const { return m_colors; }

private:
    void pick(std::uint32_t& slot);
    void preview();

    Prompts& m_prompts;
    PlotColors m_colors;
    QLabel* m_preview;
};

// "Colors of Multiple Traces": "Trace 1" .. "Trace 5"; "Cancel" keeps the old colours.
class TraceColorsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTraces = 5;
    TraceColorsDialog(Prompts& prompts, QWidget* parent = nullptr);
    void setColors(const PlotColors& colors);
    const PlotColors& colors() const { return m_colors; }

private:
    void showSwatches();

    Prompts& m_prompts;
    PlotColors m_colors;
    std::array<QPushButton*, kTraces> m_buttons{};
};

// "Add Text": the annotation of the plot. It stays on top; "Add Text on Screen" shows the
// text at its place, "Remove" takes it away.
class AnalyzerAddTextWindow : public QDialog {
    Q_OBJECT
public:
    explicit AnalyzerAddTextWindow(AnalyzerController& analyzer, QWidget* parent = nullptr);
    QPlainTextEdit* memo() const { return m_memo; }
    void follow(); // the annotation changed elsewhere (a data file was opened)

private:
    AnalyzerController& m_analyzer;
    QPlainTextEdit* m_memo;
    QPushButton* m_remove;
    QCheckBox* m_transparent;
    QLabel* m_hint;
};

} // namespace tarvik

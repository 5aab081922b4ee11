#pragma once
// The "File Error" window (form TForm5_rec): one text about a file that could not be used,
// and "Close". Any part of the program that reads or writes files reports through it.

#include <QDialog>

class QLabel;

namespace tarvik {

class FileErrorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FileErrorDialog(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* m_label;
};

} // namespace tarvik

#pragma once
// "Warnings": the safety warning the program greets each start with, until the user checks
// "Don`t show this warning at startup.". It stays on top and does not block the windows
// behind it.

#include <QDialog>

class QCheckBox;

namespace tarvik {

class WarningsDialog : public QDialog {
    Q_OBJECT
public:
    explicit WarningsDialog(QWidget* parent = nullptr);

    static QString warningText();
    // The check box; it starts checked when the warning is switched off already.
    void setNotAtStartup(bool on);
    bool notAtStartup() const;

signals:
    void notAtStartupChanged(bool on);

private:
    QCheckBox* m_notAtStartup;
};

} // namespace tarvik

#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <functional>

class LButton;
class LTextField;
class QVBoxLayout;

// The frame of a master list's add and edit sheets: a title, the fields the
// sheet adds, and a full-width Save. It opens window-modal without blocking
// and closes itself after its save succeeded.
class MasterSheet : public QDialog {
    Q_OBJECT

public:
    MasterSheet(const QString& title, QWidget* parent);

    LButton* saveButton() const { return m_save; }
    // A one-line field with its label and icon, added below the others.
    LTextField* addField(const QString& objectName, const QString& label, const QString& icon);
    void addRow(QWidget* widget);
    // Shows "Error: <text>" in the window's message bar, keeping the input.
    void showError(const QString& error);
    void setSaving(bool saving);
    bool saving() const { return m_saving; }
    // Runs the save's write while Save shows it is busy: once it is done the
    // sheet closes and `done` runs, else its outcome's message shows and the
    // input stays.
    void runSave(QCoro::Task<void> write, std::function<void()> done = {});

signals:
    void saveRequested();

private:
    QVBoxLayout* m_fields = nullptr;
    LButton* m_save = nullptr;
    bool m_saving = false;
};

#pragma once

#include <QWidget>

class Database;
class LButton;
class QLabel;

// Shown instead of every other screen while the data file cannot be opened
// or written: names the file and the cause, says the file was left as it
// was, and tries to open it again on Retry. The file itself is never touched
// from here.
class StorageErrorScreen : public QWidget {
    Q_OBJECT
public:
    explicit StorageErrorScreen(Database& database, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildDetails();
    void retry();
    void refresh();

    Database& m_database;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_fileLabel;
    QLabel* m_file;
    QLabel* m_causeLabel;
    QLabel* m_cause;
    QLabel* m_note;
    LButton* m_retry;
};

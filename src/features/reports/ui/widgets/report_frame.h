#pragma once

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class LButton;
class LoadStateStack;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class ReportFiguresBase;

// The window width from which a report lays out as on a tablet.
inline constexpr int reportTabletWidth = 600;

// A day of a period's banner as "yyyy-MM-dd", an open one as "...".
QString reportDayText(const std::optional<QDate>& day);

// What every report screen shares: its title with the app-bar buttons at the
// end, a banner under it (the period), and the figures' states in the rest:
// a centred progress indicator while the first figures are computed,
// "Error: …" with Retry, the empty text, or the content; while figures shown
// are computed again (Refresh), a thin busy bar over them.
class ReportFrame : public QWidget {
    Q_OBJECT

public:
    ReportFrame(const QString& title, QWidget* content, const QString& emptyIcon,
                const QString& emptyText, std::function<void()> retry, QWidget* parent);

    // An icon button of the app bar, after those added before.
    LButton* addAction(const QString& icon, const QString& tip, const QString& name);
    // Hidden when `text` is empty.
    void setBanner(const QString& text);
    // Shows the figures' state; `hasFigures` and `empty` describe the
    // figures kept.
    void render(const ReportFiguresBase& figures, bool hasFigures, bool empty);
    // Where a screen adds widgets between the banner and the states (the
    // ageing report's segments).
    QVBoxLayout* column() const { return m_column; }
    QLabel* banner() const { return m_banner; }
    LoadStateStack* states() const { return m_states; }

private:
    QVBoxLayout* m_column = nullptr;
    QWidget* m_actions = nullptr;
    QLabel* m_banner = nullptr;
    QProgressBar* m_busyBar = nullptr;
    LoadStateStack* m_states = nullptr;
};

#pragma once

#include <QWidget>

class LButton;
class StatementRangeState;

// The date range of a statement: a button that names the range chosen ("Date
// Range" while none is) and opens the range dialog, and a cross beside it,
// shown while a range is chosen, that clears it. It follows the state, which
// the statement's screen hears to read its lines again.
class StatementRangeBar : public QWidget {
public:
    // How the button takes the bar's width: all of it, or its own with the
    // rest left empty.
    enum class Fit { fill, natural };

    StatementRangeBar(StatementRangeState& range, Fit fit, QWidget* parent = nullptr);

private:
    void render();

    StatementRangeState& m_range;
    LButton* m_button = nullptr;
    LButton* m_clear = nullptr;
};

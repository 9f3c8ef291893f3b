#pragma once

#include <QStringList>
#include <QWidget>

// Progress of a wizard: one bar per step, and under it numbered circles with
// the steps' labels. Earlier steps are done, the current one is highlighted.
class StepIndicator : public QWidget {
    Q_OBJECT
public:
    explicit StepIndicator(QWidget* parent = nullptr);

    void setSteps(const QStringList& labels, int currentStep);
    int currentStep() const { return m_current; }

    QSize sizeHint() const override { return {360, 78}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_labels;
    int m_current = 0;
};

#pragma once

#include <QPushButton>
#include <QTimer>

#include <optional>

class QPainter;
class QStyleOptionButton;
class QStylePainter;

enum class LButtonVariant { primary, outlined, text };
// A colour replacing the variant's: the error colour for destructive actions,
// the success hue for confirming ones.
enum class LButtonAccent { none, error, success };

// The application's push button in three looks. While loading it is disabled
// and shows a spinner instead of its caption and icon.
class LButton : public QPushButton {
    Q_OBJECT
public:
    explicit LButton(const QString& label, LButtonVariant variant = LButtonVariant::primary,
                     QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    // The name of a project icon drawn before the caption; empty for none.
    void setIconName(const QString& iconName);
    // Replaces the variant's colour: the background of a primary button, the
    // text and border of an outlined one, the text of a text button.
    void setAccent(LButtonAccent accent);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setFullWidth(bool fullWidth);
    // Enabled when an action is attached; a button without one is disabled.
    void setActionEnabled(bool enabled);
    // setEnabled() stays the owner's: a new theme or caption never undoes it.

    LButtonVariant variant() const { return m_variant; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QColor spinnerColor() const;
    std::optional<QColor> accentColor() const;
    void drawLabel(QStylePainter& painter, QStyleOptionButton option) const;
    void drawSpinner(QPainter& painter) const;

    QString m_label;
    QString m_iconName;
    LButtonVariant m_variant;
    LButtonAccent m_accent = LButtonAccent::none;
    bool m_loading = false;
    bool m_actionEnabled = true;
    // What refresh() last set: the state it leaves to the owner's setEnabled.
    std::optional<bool> m_appliedEnabled;
    bool m_refreshing = false;
    int m_spinnerAngle = 0;
    QTimer m_spinnerTimer;
};

class QBoxLayout;
class QDialog;

// A dialog's closing row, trailing: a text "cancelButton" that rejects the
// dialog, then the primary "confirmButton", which is returned for the caller
// to connect.
LButton* addDialogButtons(QDialog& dialog, QBoxLayout& layout, const QString& cancelText,
                          const QString& confirmText);

#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QAction;

// A labelled one-line form field with a hint, a prefix icon, a validation
// message under it and an optional caption. The field's line edit holds the
// text: setText() from code shows it without reporting an edit, typing
// reports each edit through edited().
class LTextField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString&)>;
    // Refuses blank text with the shared "This field is required" of the language in force.
    static std::optional<QString> required(const QString& text);

    explicit LTextField(const QString& label = {}, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setHint(const QString& hint);
    void setPrefixIcon(const QString& iconName);
    void setObscureText(bool obscure);
    bool obscureText() const;
    // Text drawn after the input, as a muted suffix (".example.com").
    void setSuffixText(const QString& suffix);
    // A muted line under the field when no error shows.
    void setCaption(const QString& caption);
    void setValidator(Validator validator);
    // An icon at the end of the field; a null icon removes it.
    void setTrailingIcon(const QIcon& icon, const QString& toolTip = {});
    // An icon button at the end of the field, such as a show-password eye.
    QAction* addTrailingAction(const QIcon& icon);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }

    // Runs the validator and shows its message; true when the text passes.
    bool validate();
    // Shows a message as the field's error at once, or clears it.
    void setError(const std::optional<QString>& message);
    std::optional<QString> error() const { return m_error; }

signals:
    void edited(const QString& text);
    void submitted(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcons();
    void refreshBottomLine();

    QLabel* m_label;
    QLineEdit* m_edit;
    QLabel* m_bottomLine;
    QString m_prefixIconName;
    QAction* m_prefixAction = nullptr;
    QAction* m_trailingAction = nullptr;
    QString m_caption;
    Validator m_validator;
    std::optional<QString> m_error;
};

#pragma once

#include "features/hr/data/salary_repository.h"

#include <QDialog>
#include <QWidget>

#include <optional>

class ContactRepository;
class LButton;
class LTextField;
class MasterListModel;
class MasterListPane;
class QComboBox;
class QLabel;
class QListView;
struct MasterRow;

// The form of a salary configuration: the employee (a new one only), the
// three amounts and the payment frequency. Save checks the fields, stores
// through the repository and closes; a refusal keeps it open with what was
// typed.
class SalaryFormDialog : public QDialog {
    Q_OBJECT

public:
    SalaryFormDialog(SalaryRepository& salaries, ContactRepository& contacts,
                     std::optional<SalaryWithEmployee> existing, QWidget* parent = nullptr);
    ~SalaryFormDialog() override;

    QComboBox* employee() const { return m_employee; }
    LTextField* baseSalary() const { return m_base; }
    LTextField* allowances() const { return m_allowances; }
    LTextField* deductions() const { return m_deductions; }
    QComboBox* frequency() const { return m_frequency; }
    LButton* saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }
    void save();

signals:
    void saved();

private:
    void setSaving(bool saving);

    SalaryRepository& m_salaries;
    std::optional<SalaryWithEmployee> m_existing;
    std::unique_ptr<Watch<QList<Contact>>> m_employees;
    QComboBox* m_employee = nullptr;
    QLabel* m_employeeError = nullptr;
    LTextField* m_base = nullptr;
    LTextField* m_allowances = nullptr;
    LTextField* m_deductions = nullptr;
    QComboBox* m_frequency = nullptr;
    LButton* m_cancel = nullptr;
    LButton* m_save = nullptr;
    bool m_saving = false;
};

// The salary configurations (route "hr-salaries"), by employee name,
// following the database, as a master list: each line the employee, the
// payment frequency and amounts, the net at the end and whether it is active.
// A tap opens the line's menu: edit, or delete after a question.
class SalaryScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        SalaryRepository& salaries;
        ContactRepository& contacts;
    };

    explicit SalaryScreen(Services services, QWidget* parent = nullptr);

    MasterListModel* model() const;
    QListView* view() const;
    // The configuration shown at that row.
    const SalaryWithEmployee& salaryAt(int row) const { return m_listed.at(row); }
    // How the list draws a configuration.
    static MasterRow rowOf(const SalaryWithEmployee& salary);
    // Opens the form (shown, not waited for); none: a new configuration.
    SalaryFormDialog* openForm(std::optional<int> row);
    void confirmDelete(int row);

private:
    void present(const QList<SalaryWithEmployee>& salaries);

    Services m_services;
    std::unique_ptr<Watch<QList<SalaryWithEmployee>>> m_watch;
    QList<SalaryWithEmployee> m_listed;
    MasterListPane* m_pane = nullptr;
};

#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class DropdownFormField;

// The optional business sector of a shop, chosen from the server's list. The list is asked for once, when the
// field is first shown; while it loads, and when it cannot be had, the drop-down is disabled and the field keeps
// its initial code.
class BusinessSectorField : public QWidget
{
    Q_OBJECT
public:
    struct Sector
    {
        QString code;
        QString label;
    };
    using Loader = std::function<QCoro::Task<QList<Sector>>()>;

    BusinessSectorField(
        Loader loader, const std::optional<QString>& initialCode = std::nullopt, QWidget* parent = nullptr);

    // The chosen sector's code, or none.
    std::optional<QString> selectedCode() const { return m_selectedCode; }
    DropdownFormField* dropdown() const { return m_dropdown; }

signals:
    // The list has arrived, or failed.
    void settled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    void showSectors(const QList<Sector>& sectors);
    void showUnavailable();

    Loader m_loader;
    std::optional<QString> m_selectedCode;
    DropdownFormField* m_dropdown;
    bool m_asked = false;
};

#pragma once

#include "settings/definitionlist.h"

#include <QDialog>

class QListWidget;

namespace gb::printing {

// "Load Report Template", "Load Label Template": the saved definitions by name, to load one
// into the current definition or delete some. Deletions are written to the list file only on
// OK, and only when something was deleted, so that a file whose end could not be read is not
// cut short.
class DefinitionLoadDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kDeleteQuestion = QStringLiteral("Delete Selected Item?");
    static constexpr int kHelpTopic = 100;

    QListWidget *list() const { return m_list; }
    void deleteSelected();
    void acceptChoice();

protected:
    // noun: what the definitions are ("Report", "Label"), in the caption and the hints.
    DefinitionLoadDialog(const QString &objectName, const QString &noun, QWidget *parent);
    // Shows the names; the derived dialog calls it once its list is read.
    void showNames(const QStringList &names);

    virtual int definitionCount() const = 0;
    virtual void deleteDefinition(int row) = 0;
    virtual void saveDefinitions() = 0;
    virtual void loadDefinition(int row) = 0;

private:
    bool selectedRow(int &row) const;

    bool m_deleted = false;
    QListWidget *m_list = nullptr;
};

// The load window over a list file of Def definitions; a loaded one replaces current.
template <typename Def> class DefinitionLoadDialogOf : public DefinitionLoadDialog {
public:
    DefinitionLoadDialogOf(const QString &objectName, const QString &noun, const QString &path, Def &current,
                           QWidget *parent)
        : DefinitionLoadDialog(objectName, noun, parent), m_path(path), m_current(current) {
        m_definitions.loadList(path);
        showNames(m_definitions.names());
    }

protected:
    int definitionCount() const override { return m_definitions.count(); }
    void deleteDefinition(int row) override { m_definitions.deleteAt(row); }
    void saveDefinitions() override { m_definitions.saveList(m_path); }
    void loadDefinition(int row) override { m_current = m_definitions.at(row); }

private:
    QString m_path;
    Def &m_current;
    settings::DefinitionList<Def> m_definitions;
};

} // namespace gb::printing

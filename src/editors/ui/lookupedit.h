#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace gb::editors {

// The editor of a lookup field: an editable drop-down box offering the items of its list table
// (list1.dbf .. list5.dbf in the database folder) in the order of the table's tag IDX. Its text
// may be anything, in the list or not.
class LookupEdit : public QComboBox {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kHint =
        QStringLiteral("Lookup Field - click on the down arrow to see the choices");

    explicit LookupEdit(QWidget *parent = nullptr);
    ~LookupEdit() override;

    // Where a missing list table is made from: the folder holding the template list.dbf (the
    // program folder). Without one a missing list simply stays empty.
    void setTemplateFolder(const QString &folder) { m_templateFolder = folder; }
    const QString &templateFolder() const { return m_templateFolder; }

    // Binds the editor to folder/fileName and loads its items. A list table that does not
    // exist is made from the template first; when that fails the user is told
    // ("Error! Could not create a list file: ...") and the list stays empty.
    void setListTable(const QString &folder, const QString &fileName);
    const QString &listFolder() const { return m_folder; }
    const QString &listFileName() const { return m_fileName; }

    // Loads the items again from the list table; the text stays as it is. A table that cannot
    // be read leaves the list empty.
    void reload();
    QStringList items() const;

    QString text() const { return currentText(); }
    void setText(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QString m_templateFolder;
    QString m_folder;
    QString m_fileName;
};

} // namespace gb::editors

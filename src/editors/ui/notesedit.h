#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace gb::editors {

// The editor of the notes field: several lines, wrapped to the box, with a vertical scroll bar
// that is always there.
class NotesEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NotesEdit(QWidget *parent = nullptr);
    ~NotesEdit() override;

    // The lines as typed (not as wrapped); an empty memo has none.
    QStringList lines() const;
    void setLines(const QStringList &lines);
};

} // namespace gb::editors

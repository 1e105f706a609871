#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace gb::test {

// Another copy of the program on the same data folder, in a process of its own, for tests of
// two users at once. It is the test program itself, started again with GB_OTHER_COPY set to the
// installation's root folder (as freshInstall lays it out); it opens the database as the program
// does (record numbers from the catalog, record locks, the run marker) and takes its commands
// line by line:
//
//   add V1|V2|V4|V5|PRICE      a new record with fields 1, 2, 4, 5 and 9  -> "ok <number>"
//   edit N FIELD VALUE         record number N gets the value in a field -> "ok"
//   delete N                   record number N is deleted                -> "ok"
//   hold N / release           record number N is held in edit mode, then let go
//   marker-begin / marker-end  the run marker at the start and at a normal end -> "ok crashed"
//                              or "ok clean", "ok"
//   table FILE [exclusive]     table FILE of the data folder open on a cursor of its own, shared
//                              or exclusive, as another dBASE program has it  -> "ok"
//   table-hold ROW             that cursor's row ROW (its place in the file) held in edit mode
//                                                                          -> "ok"
//   table-close                that cursor lets go of its row and closes  -> "ok"
//   page                       the right page on the first record by name, held for editing as
//                              the program holds it                       -> "ok <its name>"
//   page-rename TEXT           the shown record gets the name TEXT and the page goes to the
//                              second record, which saves it              -> "ok"
//   quit                       closes everything and ends
//
// A command that fails answers "error <why>".
class OtherCopy {
public:
    explicit OtherCopy(const QString &root, bool openDatabase = true);
    ~OtherCopy(); // quits, or kills it when it does not answer
    OtherCopy(const OtherCopy &) = delete;
    OtherCopy &operator=(const OtherCopy &) = delete;

    // Sends a command and returns the answer line ("" after 20 s without one).
    QString ask(const QString &command);
    // The number of a record that "add" made; 0 when it failed.
    uint32_t add(const QStringList &values);
    // Ends it at once, as a crash or a power cut would.
    void kill();
    // Asks it to end and waits; its exit code, or -1 when it did not end within 10 s (then it
    // is killed).
    int quit();

    // For main(): the test program runs as the other copy when GB_OTHER_COPY is set.
    static bool isOtherCopy();
    static int run();

private:
    QProcess m_process;
};

} // namespace gb::test

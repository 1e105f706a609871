#pragma once

#include <QDialog>

class QPushButton;

namespace gb::shell {

// The About box: the product's picture, name and version. Without its OK button and captioned
// "Welcome" it is the splash shown while the program starts.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    enum class Mode { About, Splash };
    explicit AboutBox(Mode mode, QWidget *parent = nullptr);

private:
    QPushButton *m_ok = nullptr;
};

} // namespace gb::shell

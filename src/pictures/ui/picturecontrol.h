#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class QMenu;
class QAction;
class QToolButton;

namespace gb::pictures {

// The editor of a picture field: the picture, scaled to fit and centred with its proportions
// kept, on a light grey sunken panel, and along the bottom edge a tool bar of picture
// commands ("Clear", "Load"). It holds the picture as the bytes of an image file (see
// picturebytes.h); bytes that are no picture it can read show nothing and are kept as they
// are. The tool bar shows only while its switch is on and the control is at least
// kMinToolBarWidth pixels wide.
class PictureControl : public QWidget {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kClearHint = QStringLiteral("Clear");
    static inline const QString kLoadHint = QStringLiteral("Load");
    static inline const QString kClearItem = QStringLiteral("&Clear");
    static inline const QString kLoadItem = QStringLiteral("&Load");
    static inline const QString kLoadTitle = QStringLiteral("Load Image From");
    static inline const QString kLoadFilter =
        QStringLiteral("All Images (*.jpg *.gif *.pcx *.bmp *.png);;BMP Images (*.bmp);;GIF Images (*.gif);;"
                       "PCX Images (*.pcx);;JPG Images (*.jpg);;PNG Images (*.png)");
    static QString cannotLoadMessage(const QString &path) {
        return QStringLiteral("Could not load the picture from the file: ") + path;
    }

    static constexpr int kToolBarHeight = 24;
    static constexpr int kMinToolBarWidth = 210;
    static inline const QColor kBackground = QColor(192, 192, 192);

    // Asks for the file to load (parent, title, filter); an empty answer loads nothing.
    using FileChooser = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;

    explicit PictureControl(QWidget *parent = nullptr);
    ~PictureControl() override;

    // --- the picture
    // Shows the picture of the bytes (nothing when they are empty or unreadable).
    void setPicture(const QByteArray &bytes);
    QByteArray picture() const { return m_bytes; }
    void clear();
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // The bytes hold a picture that can be shown.
    bool hasImage() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }

    // --- commands
    // Asks for an image file and loads it; false when nothing was loaded.
    bool loadFromFile();
    // Loads an image file: PNG and JPEG bytes as they are, other formats as PNG. A file that is
    // no picture tells the user and changes nothing.
    bool loadFile(const QString &path);
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    static QString chooseWithDialog(QWidget *parent, const QString &title, const QString &filter);

    // --- state
    // Read-only: Clear and Load are unavailable.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // The tool bar switch; the bar shows only while the control is wide enough.
    void setToolBarVisible(bool visible);
    bool isToolBarVisible() const { return m_toolBarSwitch; }
    bool isToolBarShown() const;
    // A keyboard stop takes the focus by Tab; otherwise only by a click.
    void setKeyboardStop(bool on);
    bool isKeyboardStop() const { return focusPolicy() == Qt::StrongFocus; }

    // --- parts
    QWidget *toolBar() const { return m_toolBar; }
    QToolButton *clearButton() const { return m_clearButton; }
    QToolButton *loadButton() const { return m_loadButton; }
    QMenu *popupMenu() const { return m_menu; }
    // The panel the picture is shown on, and where the picture is drawn inside it (empty when
    // there is nothing to draw).
    QRect panelRect() const;
    QRect imageRect() const;

    QSize sizeHint() const override { return {210, 200}; }
    QSize minimumSizeHint() const override { return {32, 32}; }

Q_SIGNALS:
    // The picture changed, set by the program or by a command.
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void layoutToolBar();
    void updateCommands();
    QToolButton *addToolButton(const QString &name, const QString &hint, const QIcon &icon);

    QByteArray m_bytes;
    QImage m_image;
    QPixmap m_scaled; // m_image scaled for the current panel
    bool m_readOnly = false;
    bool m_toolBarSwitch = true;
    FileChooser m_chooser;
    QWidget *m_toolBar = nullptr;
    QToolButton *m_clearButton = nullptr;
    QToolButton *m_loadButton = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_clearAction = nullptr;
    QAction *m_loadAction = nullptr;
};

} // namespace gb::pictures

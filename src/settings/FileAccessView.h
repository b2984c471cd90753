#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AppSettings;
class FileAccessManager;
class FullDiskAccessView;
class QLabel;

// Whether the program has Full Disk Access: a green row when it has, a red row and the
// "Enable File Access" button when it has not. The grant is tested each time the
// row comes on screen; the shared FileAccessManager holds the answer, so every visible
// row follows a test made by any of them.
class FileAccessView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kGrantedText = QStringLiteral("Brindlequay has File Access");
    static inline const QString kNotGrantedText =
        QStringLiteral("Enable File Access to work with all your files");

    FileAccessView(FileAccessManager& fileAccessManager, AppSettings& settings,
                   QWidget* parent = nullptr);

    QCoro::Task<> checkAccess();

    QLabel* symbol() const { return m_symbol; }
    QLabel* text() const { return m_text; }
    FullDiskAccessView* fullDiskAccessView() const { return m_request; }

signals:
    // After each test of the grant that this row made.
    void accessChecked();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    FileAccessManager& m_fileAccessManager;
    AppSettings& m_settings;
    QWidget* m_row;
    QLabel* m_symbol;
    QLabel* m_text;
    FullDiskAccessView* m_request;
};

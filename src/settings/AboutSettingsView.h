#pragma once

#include "settings/AcknowledgementsSheet.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class CopyableText;
class LinkButton;
class QLabel;
class QPushButton;

// The About tab: the program's icon, name and version, a note from its maker, links to
// the web site, the support address, the licence agreement and the privacy policy, and
// the acknowledgements sheet. The addresses and the greeting are values of the build.
class AboutSettingsView : public QWidget {
    Q_OBJECT
public:
    // The configured values of this build.
    struct Configuration {
        QString supportEmail;
        QString websiteURL;
        QString websiteText; // the web site's address as displayed
        QString eulaURL;
        QString privacyURL;
        QString greeting;
    };
    static Configuration buildConfiguration();

    static inline const QString kNote = QStringLiteral(
        "My goal is to make it easier for you to work with files. Thanks for supporting my "
        "work! Reach out anytime for help or feedback. 🙏");

    // `info` is the information dictionary the bundle values are read from.
    explicit AboutSettingsView(const QVariantMap& info, QWidget* parent = nullptr);
    AboutSettingsView(const QVariantMap& info, const Configuration& configuration,
                      QWidget* parent = nullptr);

    const QString& version() const { return m_version; }
    const QString& build() const { return m_build; }
    QString versionLine() const;

    bool showingAcknowledgements() const { return m_sheet != nullptr; }
    void setShowingAcknowledgements(bool showing);
    AcknowledgementsSheet* acknowledgementsSheet() const { return m_sheet; }

    LinkButton* websiteLink() const { return m_website; }
    LinkButton* eulaLink() const { return m_eula; }
    LinkButton* privacyLink() const { return m_privacy; }
    LinkButton* acknowledgementsButton() const { return m_acknowledgements; }
    CopyableText* supportEmail() const { return m_email; }

private:
    QString m_appName;
    QString m_version;
    QString m_build;
    LinkButton* m_website;
    LinkButton* m_eula;
    LinkButton* m_privacy;
    LinkButton* m_acknowledgements;
    CopyableText* m_email;
    QPointer<AcknowledgementsSheet> m_sheet;
};

#pragma once

#include "settings/templatelist.h"

namespace gb::settings {

// labels.tml: templates of the field captions, one .lab file each in the format of labels.dat.
// The caller points the list at the caption list before each save or load.
class CaptionTemplateList : public TemplateList {
public:
    static inline const QString kLabelsFile = QStringLiteral("labels.dat");

    explicit CaptionTemplateList(const QString &dataFolder = QString()) : TemplateList(dataFolder) {}
    void setCaptions(QStringList *captions) { m_captions = captions; }
    QStringList *captions() const { return m_captions; }

    QString payloadExt() const override { return QStringLiteral(".lab"); }
    // False while no caption list is set.
    bool savePayload(const QString &path) override;
    // The captions are cleared and read from the file. When the file cannot be read they are
    // read again from labels.dat in the data folder and the result is false.
    bool loadPayload(const QString &path) override;

private:
    QStringList *m_captions = nullptr;
};

} // namespace gb::settings

/*
 * Moves the caption list the caller set to and from a template file.
 */
#include "settings/captiontemplatelist.h"

#include "settings/smallfiles.h"

namespace gb::settings {

bool CaptionTemplateList::savePayload(const QString &path) {
    return m_captions && saveLabels(path, *m_captions);
}

bool CaptionTemplateList::loadPayload(const QString &path) {
    if (!m_captions)
        return false;
    if (loadLabels(path, *m_captions)) // clears the list first
        return true;
    // Refills the captions from labels.dat, yet the result stays false.
    loadLabels(payloadPath(kLabelsFile), *m_captions);
    return false;
}

} // namespace gb::settings

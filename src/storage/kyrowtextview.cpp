/*
 * Each read ends with the view on either the fixed buffer or the owned text, whichever the
 * column's bytes called for.
 */
#include "kyrowtextview.h"

#include "kysqlrows.h"

void KyRowTextView::read(const KySqlRows& rows, int column)
{
    const KySqlRows::Stored stored = rows.stored(column);
    if (stored.kind == KySqlRows::Stored::Text && stored.utf8.size() <= Units) {
        const auto* bytes = reinterpret_cast<const uchar*>(stored.utf8.data());
        uchar high = 0;
        for (qsizetype i = 0; i < stored.utf8.size(); ++i) {
            // Gathers the top bits of all bytes for one test after the loop: 0x41 then 0xC3 gives
            // 0xC3, so the text is read below.
            high |= bytes[i];
            m_units[i] = bytes[i];
        }
        if (high < 0x80) {
            // A view of no units is empty text, not NULL.
            m_text = QString();
            m_view = QStringView(m_units, stored.utf8.size());
            return;
        }
    }
    m_text = rows.text(column);
    m_view = QStringView(m_text);
}

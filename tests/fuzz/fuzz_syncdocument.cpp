// Any bytes a peer pushes reach the document reader.
#include "sync/kysyncdocumentreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const KySyncDocumentContent content = KySyncDocumentReader::read(bytes);
    // A refused document carries nothing that could be applied.
    if (!content.wellFormed && (!content.blocks.isEmpty() || !content.attachmentUids.isEmpty()))
        __builtin_trap();
    for (const auto& block : content.blocks) {
        for (const auto& record : block.records)
            (void)record.value(QStringLiteral("uid"));
    }
    (void)KySyncDocumentReader::read(QString::fromUtf8(bytes));
    return 0;
}

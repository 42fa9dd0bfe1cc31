#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

// `bytes` as text when they are well-formed UTF-8, none otherwise. A sequence cut short at the
// end counts as malformed, and a leading U+FEFF belongs to the text: both matter when a name or
// text is to come back exactly as it was written.
inline std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

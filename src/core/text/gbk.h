#pragma once

#include <QByteArray>
#include <QString>

// Conversions at the byte edges of the program: CSV files and the password
// cipher work on GBK (code page 936) bytes; everything inside is QString.
namespace Gbk {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

// Whether GBK holds every character of `text`, so that encode() loses
// nothing: false for an emoji or a lone surrogate, which would become "?" or
// vanish.
bool canEncode(const QString &text);

} // namespace Gbk

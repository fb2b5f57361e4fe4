#pragma once

#include <QByteArray>
#include <QString>

// A page's text as the program reads it: the bytes the server sent, decoded
// by the character set the page declares (the Content-Type header's charset,
// else a <meta> charset in the page's first bytes, else GBK, the Chinese
// pages' own). GB2312 pages decode as GBK, as browsers do; an unknown name
// falls back to GBK. A live page and the same page saved to a file give the
// same text.
QString decodePage(const QByteArray &bytes, const QByteArray &contentType = QByteArray());

// The charset named by a Content-Type value or a page's <meta> elements, in
// lower case; empty when none is named.
QByteArray declaredCharset(const QByteArray &bytes, const QByteArray &contentType);

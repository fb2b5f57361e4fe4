#pragma once

#include <QString>

// An element's outer HTML in one form, whoever wrote it: tag and attribute
// names in lower case, every attribute value in double quotes, one blank
// between attributes. A page saved long ago wrote `<BUTTON class=x
// onclick=f()>确定</BUTTON>`; Chromium gives the same element as `<button
// class="x" onclick="f()">确定</button>`; both read the same here. Text
// between the tags stays as written.
QString normalizedElementHtml(const QString &html);

// Whether two outer HTML texts are the same element (see above); the text
// and attribute values compared with `sensitivity`.
bool sameElementHtml(const QString &a, const QString &b,
                     Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

/*
 * Holds the destructors of the two abstract interfaces and a browser-opening helper that falls
 * back to a warning showing the address.
 */
#include "shell.h"

#include "prompt.h"

Shell::~Shell() = default;
Clipboard::~Clipboard() = default;

QString addressNotOpenedText(const QUrl &url)
{
    return QStringLiteral("无法打开网页地址, 请复制以下地址到浏览器中打开:\n") +
           url.toString(QUrl::FullyEncoded);
}

void openAddress(Shell &shell, Prompt &prompt, const QUrl &url)
{
    // The lambda copies the URL because the failure call may come later from the event loop; the
    // prompt is captured by reference, so it must outlive that call.
    shell.openUrl(
        url, [&prompt, url] { prompt.message(addressNotOpenedText(url), Prompt::Icon::Warning); });
}

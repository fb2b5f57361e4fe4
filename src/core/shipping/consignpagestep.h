#pragma once

#include "shippingstep.h"

class Browser;
class PageWait;

// Ships one row through Taobao's consign page in the send browser: fills the
// identification codes and the waybill, picks the logistics company, presses
// its confirm button and reads Taobao's answer. Success is only the answer
// "恭喜您，操作成功"; it is then recorded in the store (SaveSendStatus).
// Every step leaves its line in the debug log.
class ConsignPageStep : public ShippingStep
{
public:
    ConsignPageStep(const OperationContext &context, Browser &sendBrowser);

    QString timerName() const override { return QStringLiteral("_TimerBizOrderSend"); }
    std::optional<OperationOutcome> prepare() override { return std::nullopt; }
    // The tick does not look at the cancel flag: the page waits stop on it
    // and the row fails.
    bool endsOnCancel() const override { return false; }
    QString caption(const ShippingRow &row, int sent, int total) const override;
    QString finalCaption() const override { return QString(); }
    ShippingStepResult ship(const ShippingRow &row, const ShippingOptions &options) override;

    // One order through the consign page; true when Taobao confirmed it and
    // the shipment was recorded.
    bool PostWebSend(const QString &orderNumber, const QString &company, const QString &waybill,
                     const QString &method, const QString &identCode);

    // The message a failed row stops the batch with.
    static QString failureMessage(const QString &orderNumber);
    // Replaces the page's confirmation dialog by a direct submit.
    static QString confirmScript();
    // The confirm button of the other companies' tab and the general submit
    // button, as the page was written.
    static QString otherConfirmButton();
    static QString generalSubmitButton();

private:
    bool waitForPage(PageWait &page);
    bool clickLink(const QString &text);
    void SaveSendStatus(const QString &orderNumber, const QString &method, const QString &company,
                        const QString &waybill);
    void trace(const QString &line);

    OperationContext m_context;
    Browser &m_browser;
};

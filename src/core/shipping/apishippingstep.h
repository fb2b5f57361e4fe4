#pragma once

#include "session/operationcontext.h"
#include "shippingstep.h"

class TopClient;

// Ships one row through the TOP API: the row's trade memo and flag first when
// it has them, then the shipment (offline, re-send, or virtual goods); a
// shipped row is marked shipped in the store by its key.
class ApiShippingStep : public ShippingStep
{
public:
    ApiShippingStep(const OperationContext &context, TopClient &client);

    QString timerName() const override { return QStringLiteral("_TimerUpload"); }
    // Reads the seller account's shop authorization into the client.
    std::optional<OperationOutcome> prepare() override;
    bool endsOnCancel() const override { return true; }
    QString caption(const ShippingRow &row, int sent, int total) const override;
    QString finalCaption() const override { return QStringLiteral("完成批量发货."); }
    ShippingStepResult ship(const ShippingRow &row, const ShippingOptions &options) override;

    // The memo flag code of a colour text: "红色" 1 … "粉红色" 5, else 0.
    static QString flagCode(const QString &colour);

private:
    // The memo step and the shipment; the last reply.
    QString taobao_logistics_offline_send(const ShippingRow &row, const QString &companyCode,
                                          const ShippingOptions &options);
    QString taobao_trade_memo_add(const QString &orderNumber, const QString &colour,
                                  const QString &memo, bool update);
    // Marks the shipped row's order shipped in the store.
    ShippingStepResult recordShipment(const ShippingRow &row);
    // Waits out a rate limit, counting down in the caption; false when the
    // cancel button ended the wait.
    bool waitOutBan(const ShippingRow &row, int seconds);

    OperationContext m_context;
    TopClient &m_client;
};

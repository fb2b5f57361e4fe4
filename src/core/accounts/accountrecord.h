#pragma once

#include <QString>

// One row of _Account: a Taobao member account the program works with.
struct AccountRecord
{
    // The two uses an account can have; the value is kept in ntype.
    enum Type { Buyer = 0, Seller = 1 };

    qint64 uniqid = 0;
    QString userName;       // the member name, trimmed
    QString storedPassword; // the enciphered password text as stored
    int ntype = Buyer;
    QString session;      // TOP session key of the shop authorization
    QString refreshToken; // its refresh token
    QString appkey;       // the TOP application key the authorization was made for
    QString remark;

    // The text that describes an account use, as the list and the dialog
    // show it; empty for a value that names no use.
    static QString useText(int ntype)
    {
        switch (ntype) {
        case Buyer:
            return QStringLiteral("[买]-用于向商家购买商品的淘宝帐号");
        case Seller:
            return QStringLiteral("[卖]-用于卖给消费者的淘宝帐号");
        default:
            return QString();
        }
    }
    QString useText() const { return useText(ntype); }

    // Whether the shop authorization is complete enough for TOP calls.
    bool isAuthorized() const
    {
        return !session.isEmpty() && !refreshToken.isEmpty() && !appkey.isEmpty();
    }
};

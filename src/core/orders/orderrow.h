#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <array>

// One row of an order list: its caption (column 0) and its sub-items, kept
// in one string with the cells' end positions, so a list of a hundred
// thousand rows costs one allocation a row. Also the row's check mark and
// icon.
class OrderRow
{
public:
    static constexpr int MaxCells = 21;

    int cellCount() const { return m_count; }
    // Cell c is column c: 0 the caption, c >= 1 sub-item c - 1.
    QStringView cell(int c) const;
    QString cellText(int c) const { return cell(c).toString(); }
    QStringView subItem(int k) const { return cell(k + 1); }
    QString caption() const { return cellText(0); }

    // Replaces one sub-item (shipping updates a row in place).
    void setSubItem(int k, const QString &text);

    bool checked = false;
    int imageIndex = 0;
    // Why the last shipping batch passed the row over; empty when it did not.
    QString refusal;

    // Builds rows cell by cell, in column order; one builder serves many rows.
    class Builder
    {
    public:
        explicit Builder(qsizetype expectedChars = 256);
        Builder &add(QStringView text);
        Builder &add(const QChar *text, qsizetype length);
        Builder &add(QLatin1StringView text);
        // Decodes UTF-8 (as the store keeps text) straight into the row.
        Builder &addUtf8(const char *text, qsizetype length);
        OrderRow take();

    private:
        void endCell();

        QStringDecoder m_utf8{QStringDecoder::Utf8, QStringConverter::Flag::Stateless};
        QString m_text;
        std::array<quint32, MaxCells> m_ends{};
        int m_count = 0;
    };

private:
    QString m_text;
    std::array<quint32, MaxCells> m_ends{};
    int m_count = 0;
};

// A row moves as its bytes: growing a list of rows copies memory instead of
// moving each row.
Q_DECLARE_TYPEINFO(OrderRow, Q_RELOCATABLE_TYPE);

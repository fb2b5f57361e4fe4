#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Builds the benchmark data set: bought.csv (purchases from suppliers) and
// sold.csv (customers' orders in the own shop) in the CSV import format, GBK
// encoded, comma separated, every line ended by CR LF.
//
// About nine tenths of the sold orders are served by exactly one bought
// order, and such a pair agrees at once on the address, on the cross-linked
// order numbers and on receiver name plus mobile; the rest match nothing.
// The same order count and seed always give byte-identical files.
class DataSetGenerator
{
public:
    // What the generated files contain, so that a matcher's result can be
    // compared with the expected one.
    struct Summary
    {
        int boughtOrders = 0;
        int soldOrders = 0;
        int matchedByAddress = 0;
        int matchedByOrderNumber = 0;
        int matchedByReceiver = 0;
        int unmatchedBought = 0;
        int unmatchedSold = 0;
        int virtualGoods = 0;
    };

    // The words of "generate --orders N [--seed S] --out DIR" after "generate".
    struct Options
    {
        int orderCount = 0;
        quint64 seed = 1;
        QString outputFolder;
    };

    static constexpr int MaxOrderCount = 1000000;

    // orderCount is kept within 0..MaxOrderCount.
    DataSetGenerator(int orderCount, quint64 seed);

    // Builds both files in memory; later calls keep the bytes already built.
    void render();

    // Renders if needed, creates the folder if missing and writes both files.
    // On failure returns false and sets errorMessage.
    bool writeFiles(const QString &folder, QString *errorMessage);

    const QByteArray &boughtCsv() const;
    const QByteArray &soldCsv() const;
    Summary summary() const;

    static QString boughtFileName();
    static QString soldFileName();

    // Parses the words after "generate"; on a wrong command line returns
    // nothing and sets errorMessage.
    static std::optional<Options> parseArguments(const QStringList &arguments,
                                                 QString *errorMessage);

private:
    int m_orderCount;
    quint64 m_seed;
    bool m_rendered = false;
    QByteArray m_boughtCsv;
    QByteArray m_soldCsv;
    Summary m_summary;
};

#include "datasetgenerator.h"

#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Text pieces. Written here in UTF-8, separated by single spaces; each list
// is converted to GBK with one call and split on the space byte, which GBK
// never uses inside a two-byte character. Rows are then assembled from these
// GBK bytes and ASCII digits, so the hot loop does no text conversion.
// ---------------------------------------------------------------------------

const char boughtHeaderText[] =
    "订单号(买),订单号(卖),发货方式,物流公司,运单号码,收货地址,收货人,手机,电话";
const char soldHeaderText[] = "订单号(卖),订单号(买),发货方式,物流公司,运单号码,收货地址,"
                              "收货人,手机,电话,识别码,交易备注旗帜,交易备注";

// The words that glue an address together, then the two shipping methods.
const char markTexts[] = "号 幢 单元 室 快递 虚拟物品";
// The five flag colours a seller can set on a sold order.
const char colorTexts[] = "红色 黄色 绿色 蓝色 粉红色";

// Province and city as one prefix, then the districts of that city.
// Municipalities carry the city only.
struct RegionText
{
    const char *prefix;
    const char *districts;
};

const RegionText regionTexts[] = {
    {"浙江省杭州市", "西湖区 上城区 拱墅区 滨江区 萧山区 余杭区 临平区 钱塘区"},
    {"浙江省宁波市", "海曙区 江北区 鄞州区 北仑区 镇海区 奉化区"},
    {"浙江省温州市", "鹿城区 龙湾区 瓯海区 洞头区"},
    {"浙江省金华市", "婺城区 金东区 义乌市 东阳市"},
    {"江苏省南京市", "玄武区 秦淮区 建邺区 鼓楼区 栖霞区 雨花台区 江宁区 浦口区"},
    {"江苏省苏州市", "姑苏区 虎丘区 吴中区 相城区 吴江区 昆山市"},
    {"江苏省无锡市", "梁溪区 锡山区 惠山区 滨湖区 新吴区"},
    {"上海市", "黄浦区 徐汇区 长宁区 静安区 普陀区 虹口区 杨浦区 浦东新区 闵行区 宝山区"},
    {"北京市", "东城区 西城区 朝阳区 海淀区 丰台区 石景山区 通州区 昌平区 大兴区"},
    {"天津市", "和平区 河东区 河西区 南开区 河北区 红桥区 滨海新区"},
    {"重庆市", "渝中区 江北区 南岸区 九龙坡区 沙坪坝区 渝北区 巴南区"},
    {"广东省广州市", "越秀区 海珠区 荔湾区 天河区 白云区 黄埔区 番禺区 花都区"},
    {"广东省深圳市", "福田区 罗湖区 南山区 宝安区 龙岗区 龙华区 盐田区"},
    {"广东省东莞市", "莞城街道 南城街道 东城街道 虎门镇 长安镇"},
    {"广东省佛山市", "禅城区 南海区 顺德区 三水区 高明区"},
    {"福建省福州市", "鼓楼区 台江区 仓山区 晋安区 马尾区"},
    {"福建省厦门市", "思明区 湖里区 集美区 海沧区 同安区 翔安区"},
    {"山东省济南市", "历下区 市中区 槐荫区 天桥区 历城区 长清区"},
    {"山东省青岛市", "市南区 市北区 黄岛区 崂山区 李沧区 城阳区"},
    {"河南省郑州市", "中原区 二七区 管城回族区 金水区 惠济区"},
    {"湖北省武汉市", "江岸区 江汉区 硚口区 汉阳区 武昌区 青山区 洪山区"},
    {"湖南省长沙市", "芙蓉区 天心区 岳麓区 开福区 雨花区 望城区"},
    {"四川省成都市", "锦江区 青羊区 金牛区 武侯区 成华区 龙泉驿区 双流区 郫都区"},
    {"陕西省西安市", "新城区 碑林区 莲湖区 雁塔区 未央区 灞桥区 长安区"},
    {"安徽省合肥市", "瑶海区 庐阳区 蜀山区 包河区"},
    {"江西省南昌市", "东湖区 西湖区 青云谱区 青山湖区 新建区"},
    {"辽宁省沈阳市", "和平区 沈河区 大东区 皇姑区 铁西区 浑南区"},
    {"黑龙江省哈尔滨市", "道里区 南岗区 道外区 香坊区 松北区"},
    {"河北省石家庄市", "长安区 桥西区 新华区 裕华区"},
    {"云南省昆明市", "五华区 盘龙区 官渡区 西山区 呈贡区"},
    {"广西壮族自治区南宁市", "兴宁区 青秀区 江南区 西乡塘区 良庆区"},
    {"贵州省贵阳市", "南明区 云岩区 花溪区 乌当区 白云区 观山湖区"},
    {"山西省太原市", "小店区 迎泽区 杏花岭区 尖草坪区 万柏林区 晋源区"},
    {"吉林省长春市", "南关区 宽城区 朝阳区 二道区 绿园区"},
    {"内蒙古自治区呼和浩特市", "新城区 回民区 玉泉区 赛罕区"},
    {"海南省海口市", "秀英区 龙华区 琼山区 美兰区"},
    {"甘肃省兰州市", "城关区 七里河区 西固区 安宁区"},
};

// Neither roads nor estates contain digits or the address marks, so the
// digits that follow them can always be told apart (see appendAddress).
const char roadTexts[] =
    "文三路 文二路 学院路 教工路 莫干山路 延安路 解放路 中山路 人民路 建设路 和平路 新华路 "
    "长江路 黄河路 南京路 北京路 上海路 青年路 胜利路 光明路 幸福路 朝阳路 东风路 前进路 "
    "花园路 迎宾大道 世纪大道 滨江大道 科技路 创新路 天目山路 古墩路 丰潭路 江南大道 工农路 "
    "团结路 友谊路 振兴路 复兴路 民主路 体育路 文化路 环城北路 环城西路 东大街 西大街 南大街 "
    "北大街 府前街 步行街";
const char estateTexts[] =
    "翠苑一区 翠苑二区 嘉绿苑 阳光花园 金色家园 桂花园 万科城 碧桂园 锦绣江南 和谐家园 "
    "紫金港小区 明珠苑 盛世华庭 御景湾 春江花月 滨江花园 书香门第 香樟苑 梧桐苑 枫林小区 "
    "清水湾 新天地公寓 星河湾 世纪新城 海棠苑 荷花苑 桃源小区 丽景苑 幸福里";

// One-character surnames and given-name characters, each without repeats,
// so that a name key always spells a different name.
const char surnameTexts[] =
    "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 "
    "彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 "
    "石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 史 陶 黎 贺 顾 毛 郝 龚 邵 "
    "万 钱 严 覃 武 戴 莫 孔 向 汤";
const char givenNameTexts[] =
    "伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂 英 华 玉 兰 萍 红 鹏 辉 "
    "建 国 飞 鑫 波 宁 婷 雪 慧 琳 晨 浩 宇 轩 然 博 文 子 欣 怡 佳 梓 涵 诗 雨 思 梦 嘉 俊 凯 "
    "晓 东 海 林 峰 斌 亮 志 成 龙 云 彬 鸿 豪 天 瑞 泽 睿 航 哲 翔 昊 宏 毅 坤 鹤 清 菲 颖 倩 "
    "莉 洁 琴 蓉 薇 月 露 珊 璐 瑶 婉 悦 馨 媛 蕾 璇 彤 荣 德 庆 祥 福 寿 春 秋 冬 晴 阳 光 永 "
    "安 康 乐 仁 义 礼 信 忠 孝 诚 和 顺 达 胜 利 新 立 晶 莹 素 贤 淑 惠 美 雯 琪 蕊 婧 铭 杭";

// Seller's memos on a customer's order; no punctuation, so no comma sneaks in.
const char memoTexts[] =
    "请尽快发货 顾客要求发顺丰 已改收货地址 送人的不要放价格单 老客户送小样 白天不在家放快递柜 "
    "尺码换成大一码 颜色改成黑色 补发配件 顾客催发货 周末再送 加急 两件合并发 不要发韵达 "
    "已核对地址";

// Logistics companies with the shape of their waybill numbers: a fixed
// prefix followed by random digits. weight is the share out of 100.
struct CompanyText
{
    const char *name;
    const char *prefix;
    int digits;
    int weight;
};

const CompanyText companyTexts[] = {
    {"中通快递", "75", 12, 22},    {"圆通速递", "YT", 13, 18}, {"韵达快递", "43", 11, 16},
    {"申通快递", "77", 13, 12},    {"极兔速递", "JT", 13, 10}, {"顺丰速运", "SF", 13, 8},
    {"邮政快递包裹", "98", 11, 6}, {"京东快递", "JD", 13, 3},  {"EMS", "10", 11, 3},
    {"德邦快递", "DPK", 12, 2},
};
constexpr int companyCount = int(sizeof(companyTexts) / sizeof(companyTexts[0]));

const quint16 mobilePrefixes[] = {130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 150,
                                  151, 152, 153, 155, 156, 157, 158, 159, 170, 171, 173,
                                  175, 176, 177, 178, 180, 181, 182, 183, 184, 185, 186,
                                  187, 188, 189, 191, 193, 195, 198, 199};
constexpr int mobilePrefixCount = int(sizeof(mobilePrefixes) / sizeof(mobilePrefixes[0]));

const char *const areaCodes[] = {"010",  "020",  "021",  "022",  "023",  "025",  "027",
                                 "028",  "029",  "0371", "0512", "0531", "0532", "0571",
                                 "0574", "0577", "0591", "0592", "0731", "0755"};
constexpr int areaCodeCount = int(sizeof(areaCodes) / sizeof(areaCodes[0]));

const char identCodeLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int identCodeLength = 6;

// How many different address tails, names and mobile tails exist. Each is
// far above the number a data set of MaxOrderCount orders needs, so a
// unique draw rarely repeats.
constexpr quint64 houseNumbers = 999;
constexpr quint64 buildings = 30;
constexpr quint64 floors = 33;
constexpr quint64 doors = 4;
constexpr quint64 addressKeyCount = houseNumbers * buildings * floors * doors;
constexpr quint64 mobileTailCount = 100000000;

QList<QByteArray> encodeWords(const char *words)
{
    return Gbk::encode(QString::fromUtf8(words)).split(' ');
}

struct Region
{
    QByteArray prefix;
    QList<QByteArray> districts;
};

// Every text piece in GBK, built once per process.
struct Pieces
{
    QByteArray boughtHeader;
    QByteArray soldHeader;
    QByteArray houseMark;
    QByteArray buildingMark;
    QByteArray unitMark;
    QByteArray roomMark;
    QByteArray express;
    QByteArray virtualGoods;
    QList<QByteArray> colors;
    QList<Region> regions;
    QList<QByteArray> roads;
    QList<QByteArray> estates;
    QList<QByteArray> surnames;
    QList<QByteArray> givenNames;
    QList<QByteArray> memos;
    QList<QByteArray> companyNames;
    quint64 nameKeyCount = 0;
};

Pieces buildPieces()
{
    Pieces result;
    result.boughtHeader = Gbk::encode(QString::fromUtf8(boughtHeaderText));
    result.soldHeader = Gbk::encode(QString::fromUtf8(soldHeaderText));
    const QList<QByteArray> marks = encodeWords(markTexts);
    result.houseMark = marks.at(0);
    result.buildingMark = marks.at(1);
    result.unitMark = marks.at(2);
    result.roomMark = marks.at(3);
    result.express = marks.at(4);
    result.virtualGoods = marks.at(5);
    result.colors = encodeWords(colorTexts);
    for (const RegionText &text : regionTexts)
        result.regions.append(
            Region{Gbk::encode(QString::fromUtf8(text.prefix)), encodeWords(text.districts)});
    result.roads = encodeWords(roadTexts);
    result.estates = encodeWords(estateTexts);
    result.surnames = encodeWords(surnameTexts);
    result.givenNames = encodeWords(givenNameTexts);
    result.memos = encodeWords(memoTexts);
    QString names;
    for (const CompanyText &company : companyTexts) {
        names += QString::fromUtf8(company.name);
        names += QLatin1Char(' ');
    }
    names.chop(1);
    result.companyNames = Gbk::encode(names).split(' ');
    // A name is a surname with one or two given-name characters.
    const quint64 given = quint64(result.givenNames.size());
    result.nameKeyCount = quint64(result.surnames.size()) * (given + given * given);
    return result;
}

const Pieces &pieces()
{
    static const Pieces built = buildPieces();
    return built;
}

// ---------------------------------------------------------------------------
// Random numbers: splitmix64, small and the same on every platform and
// standard library, which keeps the output byte-identical for a seed.
// ---------------------------------------------------------------------------

struct Random
{
    quint64 state;

    quint64 next()
    {
        quint64 z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // The slight bias of the modulo does not matter for test data.
    quint64 below(quint64 bound) { return next() % bound; }
    int index(int count) { return int(below(quint64(count))); }
    bool chance(int percent) { return below(100) < quint64(percent); }
};

template <typename T> void shuffle(std::vector<T> &items, Random &random)
{
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[size_t(random.below(i))]);
}

// A set of numbers kept in one flat open-addressing table: far quicker than
// a node-based set for the few hundred thousand keys a data set needs.
struct KeySet
{
    std::vector<quint64> table; // value + 1; 0 marks a free slot
    int bits = 0;
    size_t size = 0;

    void reserve(size_t count)
    {
        int wanted = 4;
        while ((size_t(1) << wanted) < count * 2)
            ++wanted;
        if (wanted > bits)
            rebuild(wanted);
    }

    // Returns false when the value was already in the set.
    bool insert(quint64 value)
    {
        if ((size + 1) * 2 > table.size())
            rebuild(bits + 1);
        if (!place(value + 1))
            return false;
        ++size;
        return true;
    }

    bool place(quint64 stored)
    {
        const size_t mask = table.size() - 1;
        size_t slot = size_t((stored * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
        while (table[slot] != 0) {
            if (table[slot] == stored)
                return false;
            slot = (slot + 1) & mask;
        }
        table[slot] = stored;
        return true;
    }

    void rebuild(int newBits)
    {
        std::vector<quint64> old(size_t(1) << newBits, 0);
        old.swap(table);
        bits = newBits;
        for (const quint64 stored : old) {
            if (stored != 0)
                place(stored);
        }
    }
};

// Keys already handed out, so that nothing that identifies an order repeats.
struct UsedKeys
{
    KeySet orderNumbers;
    KeySet addresses;
    KeySet names;
    KeySet mobiles;
    KeySet waybills;
};

quint64 drawUnique(Random &random, KeySet &used, quint64 bound)
{
    for (;;) {
        const quint64 value = random.below(bound);
        if (used.insert(value))
            return value;
    }
}

constexpr quint64 powerOfTen(int exponent)
{
    quint64 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// Taobao order numbers have 19 digits today; older ones have 16 to 18.
// Bought and sold numbers share one pool, so they never coincide.
quint64 drawOrderNumber(Random &random, UsedKeys &used)
{
    for (;;) {
        const quint64 roll = random.below(100);
        const int digits = roll < 60 ? 19 : roll < 85 ? 18 : roll < 95 ? 17 : 16;
        const quint64 rest = powerOfTen(digits - 1);
        const quint64 first = digits == 19 ? 1 + random.below(4) : 1 + random.below(9);
        const quint64 number = first * rest + random.below(rest);
        if (used.orderNumbers.insert(number))
            return number;
    }
}

enum class Kind : quint8 { Shipped, Virtual, Unmatched };

struct Receiver
{
    quint64 addressKey = 0;
    int region = 0;
    int district = 0;
    int road = 0;
    int estate = -1; // housing estate named after the house number, or none
    int unit = 0;    // building unit, 0 when the address names none
    quint64 nameKey = 0;
    int mobilePrefix = 0;
    quint64 mobileTail = 0;
    int areaCode = -1; // landline area code, or none
    quint64 landline = 0;
};

struct OrderPair
{
    Kind kind = Kind::Shipped;
    quint64 boughtNumber = 0;
    quint64 soldNumber = 0;
    Receiver boughtReceiver;
    Receiver soldReceiver;
    int company = -1;
    quint64 waybill = 0;
    char identCode[identCodeLength] = {};
    int tagColor = -1;
    int memo = -1;
};

// Address, name and mobile tail are each drawn without repeats, so no two
// receivers share any of them.
Receiver drawReceiver(Random &random, const Pieces &text, UsedKeys &used)
{
    Receiver receiver;
    receiver.region = random.index(text.regions.size());
    receiver.district = random.index(text.regions.at(receiver.region).districts.size());
    receiver.road = random.index(text.roads.size());
    if (random.chance(40))
        receiver.estate = random.index(text.estates.size());
    if (random.chance(35))
        receiver.unit = 1 + random.index(4);
    receiver.addressKey = drawUnique(random, used.addresses, addressKeyCount);
    receiver.nameKey = drawUnique(random, used.names, text.nameKeyCount);
    receiver.mobilePrefix = random.index(mobilePrefixCount);
    receiver.mobileTail = drawUnique(random, used.mobiles, mobileTailCount);
    if (random.chance(6)) {
        receiver.areaCode = random.index(areaCodeCount);
        receiver.landline = 20000000 + random.below(70000000);
    }
    return receiver;
}

int drawCompany(Random &random)
{
    int roll = random.index(100);
    for (int i = 0; i < companyCount; ++i) {
        roll -= companyTexts[i].weight;
        if (roll < 0)
            return i;
    }
    return 0;
}

// Waybill digits are unique per company; the company index above the
// largest digit count keeps the keys of different companies apart.
quint64 drawWaybill(Random &random, UsedKeys &used, int company)
{
    const quint64 span = powerOfTen(companyTexts[company].digits);
    const quint64 offset = quint64(company) * powerOfTen(13);
    for (;;) {
        const quint64 digits = random.below(span);
        if (used.waybills.insert(offset + digits))
            return digits;
    }
}

void fillSoldExtras(Random &random, const Pieces &text, OrderPair &pair)
{
    for (char &letter : pair.identCode)
        letter = identCodeLetters[random.index(int(sizeof(identCodeLetters)) - 1)];
    if (random.chance(30))
        pair.tagColor = random.index(text.colors.size());
    if (random.chance(pair.tagColor >= 0 ? 85 : 8))
        pair.memo = random.index(text.memos.size());
}

// ---------------------------------------------------------------------------
// Rendering: appends GBK bytes and ASCII digits only.
// ---------------------------------------------------------------------------

void appendNumber(QByteArray &out, quint64 value)
{
    char digits[20];
    int start = 20;
    do {
        digits[--start] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.append(digits + start, 20 - start);
}

void appendPadded(QByteArray &out, quint64 value, int width)
{
    char digits[20];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

// Shape: region, district, road, house number 号, [estate], building 幢,
// [unit 单元], room 室. The key decides house, building and room; since the
// words between them hold no digits, different keys always read differently.
void appendAddress(QByteArray &out, const Pieces &text, const Receiver &receiver)
{
    const Region &region = text.regions.at(receiver.region);
    out += region.prefix;
    out += region.districts.at(receiver.district);
    out += text.roads.at(receiver.road);
    quint64 key = receiver.addressKey;
    appendNumber(out, key % houseNumbers + 1);
    out += text.houseMark;
    key /= houseNumbers;
    if (receiver.estate >= 0)
        out += text.estates.at(receiver.estate);
    appendNumber(out, key % buildings + 1);
    out += text.buildingMark;
    key /= buildings;
    if (receiver.unit > 0) {
        appendNumber(out, quint64(receiver.unit));
        out += text.unitMark;
    }
    appendNumber(out, (key % floors + 1) * 100 + key / floors + 1);
    out += text.roomMark;
}

void appendName(QByteArray &out, const Pieces &text, const Receiver &receiver)
{
    const quint64 surnames = quint64(text.surnames.size());
    const quint64 given = quint64(text.givenNames.size());
    out += text.surnames.at(qsizetype(receiver.nameKey % surnames));
    quint64 rest = receiver.nameKey / surnames;
    if (rest < given) {
        out += text.givenNames.at(qsizetype(rest));
        return;
    }
    rest -= given;
    out += text.givenNames.at(qsizetype(rest % given));
    out += text.givenNames.at(qsizetype(rest / given));
}

// Address, receiver name, mobile and landline: the fields both files share.
void appendReceiver(QByteArray &out, const Pieces &text, const Receiver &receiver)
{
    appendAddress(out, text, receiver);
    out += ',';
    appendName(out, text, receiver);
    out += ',';
    appendNumber(out, mobilePrefixes[receiver.mobilePrefix]);
    appendPadded(out, receiver.mobileTail, 8);
    out += ',';
    if (receiver.areaCode >= 0) {
        out += areaCodes[receiver.areaCode];
        out += '-';
        appendNumber(out, receiver.landline);
    }
}

void appendBoughtLine(QByteArray &out, const Pieces &text, const OrderPair &pair)
{
    appendNumber(out, pair.boughtNumber);
    out += ',';
    if (pair.kind != Kind::Unmatched)
        appendNumber(out, pair.soldNumber);
    out += ',';
    if (pair.kind == Kind::Virtual) {
        out += text.virtualGoods;
        out += ",,";
    } else {
        const CompanyText &company = companyTexts[pair.company];
        out += text.express;
        out += ',';
        out += text.companyNames.at(pair.company);
        out += ',';
        out += company.prefix;
        appendPadded(out, pair.waybill, company.digits);
    }
    out += ',';
    appendReceiver(out, text, pair.boughtReceiver);
    out += "\r\n";
}

// Sold orders are not shipped yet, so their three logistics fields are empty.
void appendSoldLine(QByteArray &out, const Pieces &text, const OrderPair &pair)
{
    appendNumber(out, pair.soldNumber);
    out += ',';
    if (pair.kind != Kind::Unmatched)
        appendNumber(out, pair.boughtNumber);
    out += ",,,,";
    appendReceiver(out, text, pair.soldReceiver);
    out += ',';
    out.append(pair.identCode, identCodeLength);
    out += ',';
    if (pair.tagColor >= 0)
        out += text.colors.at(pair.tagColor);
    out += ',';
    if (pair.memo >= 0)
        out += text.memos.at(pair.memo);
    out += "\r\n";
}

// One unbuffered write of the whole file. A plain file rather than a save
// file: the data set is rebuilt at will, and forcing it to disk would cost
// more time than building it.
bool writeFile(const QString &path, const QByteArray &bytes, QString *errorMessage)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
        file.write(bytes) == bytes.size()) {
        file.close();
        return true;
    }
    if (errorMessage)
        *errorMessage = QStringLiteral("cannot write %1: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

} // namespace

DataSetGenerator::DataSetGenerator(int orderCount, quint64 seed)
    : m_orderCount(qBound(0, orderCount, MaxOrderCount)), m_seed(seed)
{}

void DataSetGenerator::render()
{
    if (m_rendered)
        return;
    m_rendered = true;

    const Pieces &text = pieces();
    Random random{m_seed};
    const int count = m_orderCount;
    const int unmatched = (count + 5) / 10;
    const int matched = count - unmatched;
    const int virtualGoods = (matched + 99) / 100;

    // Which pairs are unmatched or virtual is spread at random over the file.
    std::vector<Kind> kinds(static_cast<size_t>(count), Kind::Shipped);
    std::fill_n(kinds.begin(), unmatched, Kind::Unmatched);
    std::fill_n(kinds.begin() + unmatched, virtualGoods, Kind::Virtual);
    shuffle(kinds, random);

    UsedKeys used;
    used.orderNumbers.reserve(size_t(count) * 2);
    used.addresses.reserve(size_t(count + unmatched));
    used.names.reserve(size_t(count + unmatched));
    used.mobiles.reserve(size_t(count + unmatched));
    used.waybills.reserve(size_t(count));

    // An unmatched pair is a bought order serving nothing next to a sold
    // order nobody serves; they share no number, address or receiver.
    std::vector<OrderPair> pairs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        OrderPair &pair = pairs[size_t(i)];
        pair.kind = kinds[size_t(i)];
        pair.boughtNumber = drawOrderNumber(random, used);
        pair.soldNumber = drawOrderNumber(random, used);
        pair.boughtReceiver = drawReceiver(random, text, used);
        pair.soldReceiver =
            pair.kind == Kind::Unmatched ? drawReceiver(random, text, used) : pair.boughtReceiver;
        if (pair.kind != Kind::Virtual) {
            pair.company = drawCompany(random);
            pair.waybill = drawWaybill(random, used, pair.company);
        }
        fillSoldExtras(random, text, pair);
    }

    // The sold file lists the pairs in another order, so that a matcher
    // cannot pair lines by their position.
    std::vector<int> soldOrder(static_cast<size_t>(count));
    std::iota(soldOrder.begin(), soldOrder.end(), 0);
    shuffle(soldOrder, random);

    const qsizetype lineEstimate = 200;
    m_boughtCsv.clear();
    m_boughtCsv.reserve(text.boughtHeader.size() + 2 + qsizetype(count) * lineEstimate);
    m_boughtCsv += text.boughtHeader;
    m_boughtCsv += "\r\n";
    for (const OrderPair &pair : pairs)
        appendBoughtLine(m_boughtCsv, text, pair);

    m_soldCsv.clear();
    m_soldCsv.reserve(text.soldHeader.size() + 2 + qsizetype(count) * lineEstimate);
    m_soldCsv += text.soldHeader;
    m_soldCsv += "\r\n";
    for (const int index : soldOrder)
        appendSoldLine(m_soldCsv, text, pairs[size_t(index)]);

    m_summary = Summary();
    m_summary.boughtOrders = count;
    m_summary.soldOrders = count;
    m_summary.matchedByAddress = matched;
    m_summary.matchedByOrderNumber = matched;
    m_summary.matchedByReceiver = matched;
    m_summary.unmatchedBought = unmatched;
    m_summary.unmatchedSold = unmatched;
    m_summary.virtualGoods = virtualGoods;
}

bool DataSetGenerator::writeFiles(const QString &folder, QString *errorMessage)
{
    render();
    if (!QDir().mkpath(folder)) {
        if (errorMessage)
            *errorMessage =
                QStringLiteral("cannot create folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QDir dir(folder);
    return writeFile(dir.filePath(boughtFileName()), m_boughtCsv, errorMessage) &&
           writeFile(dir.filePath(soldFileName()), m_soldCsv, errorMessage);
}

const QByteArray &DataSetGenerator::boughtCsv() const
{
    return m_boughtCsv;
}

const QByteArray &DataSetGenerator::soldCsv() const
{
    return m_soldCsv;
}

DataSetGenerator::Summary DataSetGenerator::summary() const
{
    return m_summary;
}

QString DataSetGenerator::boughtFileName()
{
    return QStringLiteral("bought.csv");
}

QString DataSetGenerator::soldFileName()
{
    return QStringLiteral("sold.csv");
}

std::optional<DataSetGenerator::Options>
DataSetGenerator::parseArguments(const QStringList &arguments, QString *errorMessage)
{
    const auto fail = [errorMessage](const QString &message) {
        if (errorMessage)
            *errorMessage = message;
        return std::optional<Options>();
    };
    const QString ordersOption = QStringLiteral("--orders");
    const QString seedOption = QStringLiteral("--seed");
    const QString outOption = QStringLiteral("--out");

    Options options;
    bool haveOrders = false;
    bool haveOut = false;
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        if (!name.startsWith(QLatin1String("--")))
            return fail(QStringLiteral("unexpected argument \"%1\"").arg(name));
        // Both "--orders 5" and "--orders=5" are accepted.
        QString value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        if (name != ordersOption && name != seedOption && name != outOption)
            return fail(QStringLiteral("unknown option %1").arg(name));
        if (equals < 0) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--")))
                return fail(QStringLiteral("option %1 needs a value").arg(name));
            value = arguments.at(++i);
        }

        bool ok = false;
        if (name == ordersOption) {
            options.orderCount = value.toInt(&ok);
            if (!ok || options.orderCount < 1 || options.orderCount > MaxOrderCount)
                return fail(QStringLiteral("--orders needs a whole number from 1 to %1, not \"%2\"")
                                .arg(MaxOrderCount)
                                .arg(value));
            haveOrders = true;
        } else if (name == seedOption) {
            options.seed = value.toULongLong(&ok);
            if (!ok)
                return fail(QStringLiteral("--seed needs a whole number from 0 to %1, not \"%2\"")
                                .arg(std::numeric_limits<quint64>::max())
                                .arg(value));
        } else {
            if (value.isEmpty())
                return fail(QStringLiteral("option --out needs a value"));
            options.outputFolder = value;
            haveOut = true;
        }
    }
    if (!haveOrders)
        return fail(QStringLiteral("option --orders is missing"));
    if (!haveOut)
        return fail(QStringLiteral("option --out is missing"));
    return options;
}

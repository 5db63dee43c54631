#include "BoxSimulator.h"
#include "Messages.h"
#include "boxes/HttpExchange.h"
#include "boxes/enigma2/Enigma2Protocol.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// Enigma2 boxes: the requests and the meaning of answers, then the same
// through the real exchange of one request to boxsim --kind enigma2, whose
// own reading says what the box draws. (Once the transport picks a protocol
// per address, the wire rows join the wire table of every kind.)
class TestEnigma2 : public QObject
{
    Q_OBJECT
private slots:
    void messageRequest_data();
    void messageRequest();
    void answerMeaning_data();
    void answerMeaning();
    void televisionShows_data();
    void televisionShows();
    void answers_data();
    void answers();
};

namespace {

const QString kBox = QStringLiteral("127.0.0.1");

std::optional<int> unsetIfNegative(int seconds)
{
    return seconds < 0 ? std::nullopt : std::optional<int>(seconds);
}

// One GET to the box as the transport writes it, and what its answer means.
AnswerMeaning ask(Enigma2Protocol &protocol, const std::shared_ptr<BoxLink> &link, quint16 port, const BoxGet &get,
                  std::optional<BoxQuestion> asked = std::nullopt)
{
    HttpExchange exchange(1, link, nullptr);
    QSignalSpy ended(&exchange, &HttpExchange::ended);
    QObject::connect(&exchange, &HttpExchange::connected, [&] {
        QByteArray request = "GET " + get.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto &header : get.headers)
            request += header.first + ": " + header.second + "\r\n";
        exchange.write(request + "Connection: close\r\n\r\n");
    });
    exchange.startLimit(5000);
    exchange.start(port);
    if (ended.isEmpty() && !ended.wait(10000))
        return {};
    return protocol.readAnswer(*link, asked, get, exchange.answer());
}

} // namespace

void TestEnigma2::messageRequest_data()
{
    QTest::addColumn<int>("popupSeconds"); // the settings' display times; -1: unset
    QTest::addColumn<int>("messageSeconds");
    QTest::addColumn<Message>("message");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("shown");

    const QString every = QStringLiteral("Tom & Jerry+1 100% #2;„x“\n5 € äß");
    QTest::newRow("every character as itself")
        << -1 << -1 << nmsg(every)
        << QByteArray("/api/message?text=Tom%20%26%20Jerry%2B1%20100%25%20%232%3B%E2%80%9Ex%E2%80%9C%0A5%20%E2%82%AC"
                      "%20%C3%A4%C3%9F&type=1&timeout=60")
        << every;
    const QByteArray a = "/api/message?text=a&type=1&timeout=";
    QTest::newRow("a popup for 6 s unless set") << -1 << -1 << popup("a") << a + "6" << "a";
    QTest::newRow("a message until closed") << 15 << 0 << nmsg("a") << a + "0" << "a";
    QTest::newRow("to be confirmed: a yes/no question, never a time")
        << 15 << 0 << Message{MessageKind::Popup, QStringLiteral("a"), true} << QByteArray("/api/message?text=a&type=0")
        << "a";
}

// The password goes to its box as HTTP Basic and is written nowhere else.
void TestEnigma2::messageRequest()
{
    QFETCH(int, popupSeconds);
    QFETCH(int, messageSeconds);
    QFETCH(Message, message);
    QFETCH(QByteArray, target);
    QFETCH(QString, shown);

    Enigma2Protocol protocol(unsetIfNegative(popupSeconds), unsetIfNegative(messageSeconds));
    BoxLink box(kBox);
    box.login = {QStringLiteral("anna"), QStringLiteral("geheim:1")};
    const MessageRequest r = protocol.messageRequest(box, message);
    QCOMPARE(r.get.target, target);
    QCOMPARE(protocol.shownText(r.get), shown);
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    QCOMPARE(r.get.headers, (Headers{{"Authorization", "Basic YW5uYTpnZWhlaW06MQ=="}}));
    for (const QString &said : r.changes + QStringList{protocol.readable(message)})
        QVERIFY2(!said.contains(QLatin1String("geheim")) && !said.contains(QLatin1String("YW5u")), qPrintable(said));
    QVERIFY(protocol.messageRequest(BoxLink(QStringLiteral("127.0.0.3")), message).get.headers.isEmpty());
}

void TestEnigma2::answerMeaning_data()
{
    QTest::addColumn<QByteArray>("path"); // what was asked
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("canShow"); // for the answer question the PromptReply; -1: not told
    QTest::addColumn<QString>("version");

    const int accepted = int(AnswerMeaning::Verdict::Accepted), refused = int(AnswerMeaning::Verdict::Refused),
              other = int(AnswerMeaning::Verdict::NotThisKind);
    const QByteArray ok = "HTTP/1.1 200 OK\r\nServer: TwistedWeb/22.10.0\r\n\r\n", about = "/api/about",
                     power = "/api/powerstate", message = "/api/message?text=a&type=1&timeout=60";
    QTest::newRow("taken") << message << ok + R"({"result": true, "message": "Message sent successfully!"})"
                           << accepted << "" << -1 << "";
    QTest::newRow("no JSON") << message << ok + "ok" << refused << "unverständliche Antwort der Box (HTTP 200)" << -1
                             << "";
    QTest::newRow("another status") << message << QByteArray("HTTP/1.1 500 Internal Server Error\r\n\r\n{}") << refused
                                    << "" << -1 << "";
    QTest::newRow("about") << about << ok + R"({"info": {"brand": "Vu+", "webifver": "OWIF 1.5.2"}})" << accepted
                           << "" << -1 << "OWIF 1.5.2";
    // A long answer is read only to the body limit.
    QTest::newRow("about, cut") << about
                                << ok + R"({"info": {"webifver": "OWIF 1.4.9", "tuners": [)" + QByteArray(5000, ' ')
                                << accepted << "" << -1 << "OWIF 1.4.9";
    QTest::newRow("about, no version") << about << ok + R"({"info": {"brand": "Dreambox"}})" << accepted << "" << -1
                                       << "";
    QTest::newRow("an nhttpd box asked about")
        << about << QByteArray("HTTP/1.1 404 Not Found\r\nServer: nhttpd/3.6.0\r\n\r\n") << other << "" << -1 << "";
    QTest::newRow("on") << power << ok + R"({"result": true, "instandby": false})" << accepted << "" << 1 << "";
    QTest::newRow("standby") << power << ok + R"({"result": true, "instandby": true})" << accepted << "" << 0 << "";
    const QByteArray reply = "/api/messageanswer";
    QTest::newRow("question open") << reply << ok + R"({"result": false, "message": "No answer in time"})" << accepted
                                   << "" << int(PromptReply::Open) << "";
    QTest::newRow("answered yes") << reply << ok + R"({"result": true, "message": "Answer is YES!"})" << accepted << ""
                                  << int(PromptReply::Yes) << "";
    QTest::newRow("answered no, translated") << reply << ok + R"({"result": true, "message": "Antwort ist NEIN!"})"
                                             << accepted << "" << int(PromptReply::No) << "";
    QTest::newRow("answered, words unknown") << reply << ok + R"({"result": true, "message": "Antwort: 1"})"
                                             << accepted << "" << int(PromptReply::Answered) << "";
    QTest::newRow("answer not understood") << reply << ok + "nope" << refused
                                           << "unverständliche Antwort auf /api/messageanswer" << -1 << "";
}

void TestEnigma2::answerMeaning()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, answer);
    QFETCH(int, verdict);
    QFETCH(QString, why);
    QFETCH(int, canShow);
    QFETCH(QString, version);

    Enigma2Protocol protocol;
    HttpAnswer read;
    read.feed(answer.left(read.wanted()));
    read.endOfStream();
    const std::optional<BoxQuestion> asked = path == "/api/about"           ? std::optional(BoxQuestion::Identity)
                                             : path == "/api/powerstate"    ? std::optional(BoxQuestion::Mode)
                                             : path == "/api/messageanswer" ? std::optional(BoxQuestion::Answer)
                                                                            : std::nullopt;
    BoxLink box(kBox);
    const AnswerMeaning meaning = protocol.readAnswer(box, asked, {path, {}}, read);
    QCOMPARE(int(meaning.verdict), verdict);
    QCOMPARE(meaning.why, why);
    if (asked == BoxQuestion::Answer)
        QCOMPARE(meaning.reply.has_value() ? int(*meaning.reply) : -1, canShow);
    else
        QCOMPARE(meaning.canShow.has_value() ? int(*meaning.canShow) : -1, canShow);
    QCOMPARE(protocol.version(box), version);
}

void TestEnigma2::televisionShows_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<int>("popupSeconds");
    QTest::addColumn<int>("messageSeconds");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("timeout");

    const auto row = [](const char *name, const QString &text, const QString &shown) {
        QTest::newRow(name) << nmsg(text) << -1 << -1 << shown << 60;
    };
    for (const char *text : {"Müll äöüß ÄÖÜ", "5 €", "„Zitat“", "Tom & Jerry&Co", "1+1 = 2", "100%", "#1",
                             "a%26b %2B %25", "a;b=c", "oben\nunten%0Aganz"})
        row(text, QString::fromUtf8(text), QString::fromUtf8(text));
    row("control characters dropped", "a\tb\r\nc\u0007d", "ab\ncd");
    QTest::newRow("popup, box's default") << popup("p") << -1 << -1 << "p" << 6;
    QTest::newRow("popup, set") << popup("p") << 20 << 0 << "p" << 20;
    QTest::newRow("message, until closed") << nmsg("m") << 20 << 0 << "m" << 0;

    const int most = Enigma2Protocol::kMaxTextCharacters;
    const QString ellipsis = QStringLiteral("…"), face = QStringLiteral("😀");
    row("ascii at the limit", QString(most, 'x'), QString(most, 'x'));
    row("ascii one over", QString(most + 1, 'x'), QString(most - 1, 'x') + ellipsis);
    row("umlauts at the limit", QString(most, QChar(0xE4)), QString(most, QChar(0xE4)));
    // Four UTF-8 bytes each (twelve escaped): the request line's limit cuts first.
    const int room = Enigma2Protocol::kMaxRequestLine - int(sizeof("GET  HTTP/1.1\r\n") - 1)
                     - int(Enigma2Protocol().messageRequest(BoxLink(kBox), nmsg("")).get.target.size());
    row("beyond the request line", face.repeated(most), face.repeated((room - 9) / 12) + ellipsis);
}

void TestEnigma2::televisionShows()
{
    QFETCH(Message, message);
    QFETCH(int, popupSeconds);
    QFETCH(int, messageSeconds);
    QFETCH(QString, shown);
    QFETCH(int, timeout);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    BoxSimulator box(&out);
    box.setKind(BoxSimulator::Kind::Enigma2);
    QVERIFY(box.listen(QHostAddress::LocalHost, 0));

    Enigma2Protocol protocol(unsetIfNegative(popupSeconds), unsetIfNegative(messageSeconds));
    const auto link = std::make_shared<BoxLink>(kBox);
    const MessageRequest request = protocol.messageRequest(*link, message);
    QCOMPARE(protocol.shownText(request.get), shown); // what Zelvo says the box shows ...
    QCOMPARE(int(ask(protocol, link, box.port(), request.get).verdict), int(AnswerMeaning::Verdict::Accepted));
    const QJsonObject record = QJsonDocument::fromJson(out.data()).object();
    QCOMPARE(record.value("shown").toString(), shown); // ... and what the box draws
    QCOMPARE(record.value("timeout").toInt(-1), timeout);
    QVERIFY(record.value("request").toString().size() + 2 <= Enigma2Protocol::kMaxRequestLine);
}

void TestEnigma2::answers_data()
{
    QTest::addColumn<QByteArray>("boxLogin"); // what the box wants
    QTest::addColumn<QString>("password");    // what Zelvo gives as user "anna"; empty: nothing
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("why"); // empty: accepted
    QTest::addColumn<QString>("shown");

    const QString login = Enigma2Protocol::loginRequired();
    QTest::newRow("refused in its words") << QByteArray() << "" << QByteArray("tv") << "Keine Nachrichten"
                                          << "Keine Nachrichten" << "";
    QTest::newRow("password wanted, none given") << QByteArray("anna:geheim") << "" << QByteArray("tv") << "" << login
                                                 << "";
    QTest::newRow("wrong password") << QByteArray("anna:geheim") << "falsch" << QByteArray("tv") << "" << login << "";
    QTest::newRow("password given") << QByteArray("anna:geheim") << "geheim" << QByteArray("tv") << "" << "" << "a";
    QTest::newRow("standby: taken, not shown") << QByteArray() << "" << QByteArray("standby") << "" << "" << "";
}

// A message, then the identity and mode questions, each with the password.
void TestEnigma2::answers()
{
    QFETCH(QByteArray, boxLogin);
    QFETCH(QString, password);
    QFETCH(QByteArray, mode);
    QFETCH(QString, refusal);
    QFETCH(QString, why);
    QFETCH(QString, shown);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    BoxSimulator box(&out);
    box.setKind(BoxSimulator::Kind::Enigma2);
    box.setLogin(boxLogin);
    box.setRefusal(refusal);
    QVERIFY(box.setMode(mode) && box.listen(QHostAddress::LocalHost, 0));

    Enigma2Protocol protocol;
    const auto link = std::make_shared<BoxLink>(kBox);
    link->login = {password.isEmpty() ? QString() : QStringLiteral("anna"), password};
    const AnswerMeaning meaning = ask(protocol, link, box.port(), protocol.messageRequest(*link, nmsg("a")).get);
    using Verdict = AnswerMeaning::Verdict;
    QCOMPARE(int(meaning.verdict), int(why.isEmpty() ? Verdict::Accepted : Verdict::Refused));
    QCOMPARE(meaning.why, why);
    QCOMPARE(QJsonDocument::fromJson(out.data()).object().value("shown").toString(), shown);
    if (why != Enigma2Protocol::loginRequired()) {
        QCOMPARE(ask(protocol, link, box.port(), *protocol.questionFor(*link, BoxQuestion::Identity), BoxQuestion::Identity).version,
                 QString::fromLatin1(box.version()));
        const AnswerMeaning power = ask(protocol, link, box.port(), *protocol.questionFor(*link, BoxQuestion::Mode), BoxQuestion::Mode);
        QCOMPARE(power.canShow, std::optional<bool>(mode != "standby"));
    }
}

QTEST_GUILESS_MAIN(TestEnigma2)
#include "tst_enigma2.moc"

// The demo back office: the fake back office serving a small shop on 127.0.0.1, for trying the
// application out (`make run` starts it beside the application and stops it afterwards).
#include <QBuffer>
#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkDatagram>
#include <QPainter>
#include <QTextStream>
#include <QUdpSocket>
#include <QtEndian>

#include "support/fake_server/fake_back_office.h"

using namespace kelvu::test;

namespace {

const QString kUser = QStringLiteral("demo");
const QString kPassword = QStringLiteral("demo1234");
constexpr qint64 kWeighedProductId = 123;

QByteArray png(int width, int height, const QString& text, int pointSize) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 3));
  painter.drawRoundedRect(image.rect().adjusted(4, 4, -4, -4), 16, 16);
  QFont font = painter.font();
  font.setPointSize(pointSize);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

FakeOrganization demoShop() {
  OrganizationShape shape;
  shape.products = 300;
  shape.categories = 12;
  shape.customers = 20;
  shape.priceTypes = 3;
  shape.cashiers = 2;
  shape.salesmen = 1;
  FakeOrganization org = FakeOrganization::generate(shape);
  org.name = QStringLiteral("Kelvu Demo Market");
  org.otherOrganizations = {{2, QStringLiteral("Kelvu Demo Pharmacy")}};
  // Pictures are named by their path on the back office's media host.
  org.mainLogo = QStringLiteral("/media/receipt_logo.png");
  org.bottomImage = QStringLiteral("/media/receipt_bottom.png");
  // Every 25th product is sold out.
  for (auto& p : org.products)
    if (p.id % 25 == 0) p.inStock = 0;
  // A product sold by weight under a "2…" EAN-13 code: product id in digits 2 to 7.
  if (auto* weighed = org.product(kWeighedProductId)) {
    weighed->name = QStringLiteral("Apples Golden");
    weighed->description = QStringLiteral("Яблоки Голден, на развес");
    weighed->measurement = 1;
    weighed->price = 19000;
    weighed->inStock = 85.5;
    weighed->barCode = QStringLiteral("2000123000008");
  }
  return org;
}

// Answers time requests on 127.0.0.1 with this machine's clock, so that a cashier can log in
// on a machine that cannot reach a public time server.
void answerTime(QUdpSocket& socket) {
  constexpr qint64 kNtpToUnixSeconds = 2208988800LL;
  while (socket.hasPendingDatagrams()) {
    const QNetworkDatagram request = socket.receiveDatagram();
    if (request.data().size() < 48) continue;
    QByteArray out(48, '\0');
    out[0] = char((4 << 3) | 4);                    // no leap warning, version 4, server mode
    out[1] = char(2);                               // stratum 2
    out.replace(24, 8, request.data().mid(40, 8));  // echoes the request's transmit stamp
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const quint64 stamp =
        (quint64(ms / 1000 + kNtpToUnixSeconds) << 32) | ((quint64(ms % 1000) << 32) / 1000);
    qToBigEndian(stamp, reinterpret_cast<uchar*>(out.data() + 32));
    qToBigEndian(stamp, reinterpret_cast<uchar*>(out.data() + 40));
    socket.writeDatagram(out, request.senderAddress(), quint16(request.senderPort()));
  }
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    QTextStream(stderr) << "Cannot write " << file.fileName() << '\n';
    return false;
  }
  file.write(bytes);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Images are drawn without a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("A demo back office on 127.0.0.1"));
  parser.addHelpOption();
  QCommandLineOption portFile(QStringLiteral("port-file"),
                              QStringLiteral("Write the listening port into this file."),
                              QStringLiteral("path"));
  parser.addOption(portFile);
  QCommandLineOption timeFile(QStringLiteral("time-server-file"),
                              QStringLiteral("Answer time requests and write the time server's "
                                             "address (host:port) into this file."),
                              QStringLiteral("path"));
  parser.addOption(timeFile);
  parser.process(app);

  FakeBackOffice server;
  server.addAccount(kUser, kPassword);
  server.serve(demoShop());
  const QByteArray logo = png(384, 120, QStringLiteral("KELVU DEMO MARKET"), 26);
  const QByteArray bottom = png(384, 90, QStringLiteral("Thank you! Спасибо за покупку!"), 18);
  auto image = [](QByteArray bytes) {
    return [bytes](const FakeRequest&) { return FakeReply::text(bytes, "image/png"); };
  };
  server.route("GET", QRegularExpression(QStringLiteral("^/media/receipt_logo\\.png$")),
               image(logo), false);
  server.route("GET", QRegularExpression(QStringLiteral("^/media/receipt_bottom\\.png$")),
               image(bottom), false);

  QUdpSocket timeSocket;
  if (parser.isSet(timeFile)) {
    if (!timeSocket.bind(QHostAddress::LocalHost, 0)) {
      QTextStream(stderr) << "Cannot open a time server socket\n";
      return 1;
    }
    QObject::connect(&timeSocket, &QUdpSocket::readyRead,
                     [&timeSocket] { answerTime(timeSocket); });
    if (!writeFile(parser.value(timeFile),
                   "127.0.0.1:" + QByteArray::number(timeSocket.localPort())))
      return 1;
  }
  // The port file comes last: whoever waits for it finds the time server's file written too.
  if (parser.isSet(portFile) &&
      !writeFile(parser.value(portFile), QByteArray::number(server.port())))
    return 1;
  QTextStream out(stdout);
  out << "Demo back office: " << server.baseUrl() << '\n'
      << "  Sign in as \"" << kUser << "\" with the password \"" << kPassword << "\"\n"
      << "  Organisation \"" << server.organization().name << "\", terminal \""
      << server.organization().terminals.first().name << "\"\n"
      << "  Scan 2000123015002 for 1.5 kg of Apples Golden\n";
  out.flush();
  return app.exec();
}

// The demo back office: the fake back office serving a small shop on 127.0.0.1, for trying the
// application out (`make run` starts it beside the application and stops it afterwards).
#include <QBuffer>
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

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

FakeOrganization demoShop(const QString& origin) {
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
  org.mainLogo = origin + QStringLiteral("/media/receipt_logo.png");
  org.bottomImage = origin + QStringLiteral("/media/receipt_bottom.png");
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
  parser.process(app);

  FakeBackOffice server;
  server.addAccount(kUser, kPassword);
  server.serve(demoShop(server.origin()));
  const QByteArray logo = png(384, 120, QStringLiteral("KELVU DEMO MARKET"), 26);
  const QByteArray bottom = png(384, 90, QStringLiteral("Thank you! Спасибо за покупку!"), 18);
  auto image = [](QByteArray bytes) {
    return [bytes](const FakeRequest&) { return FakeReply::text(bytes, "image/png"); };
  };
  server.route("GET", QRegularExpression(QStringLiteral("^/media/receipt_logo\\.png$")),
               image(logo), false);
  server.route("GET", QRegularExpression(QStringLiteral("^/media/receipt_bottom\\.png$")),
               image(bottom), false);

  if (parser.isSet(portFile)) {
    QFile file(parser.value(portFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QTextStream(stderr) << "Cannot write the port file " << file.fileName() << '\n';
      return 1;
    }
    file.write(QByteArray::number(server.port()));
  }
  QTextStream out(stdout);
  out << "Demo back office: " << server.baseUrl() << '\n'
      << "  Sign in as \"" << kUser << "\" with the password \"" << kPassword << "\"\n"
      << "  Organisation \"" << server.organization().name << "\", terminal \""
      << server.organization().terminals.first().name << "\"\n"
      << "  Scan 2000123015002 for 1.5 kg of Apples Golden\n";
  out.flush();
  return app.exec();
}

#include "page_generation/product.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Product::applicationTitle.toString());
    QWidget window;
    window.setWindowTitle(Product::applicationTitle.toString());
    window.show();
    return app.exec();
}

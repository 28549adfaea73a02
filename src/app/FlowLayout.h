#pragma once
// TFlowLayout: widgets left to right, wrapping onto the next row when the
// width runs out, like words in a paragraph. A row of controls in it never
// makes its window wider than the screen; it grows a row taller instead.
// Keep a label with its field by putting both in one widget.

#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* parent = nullptr, int hSpacing = 6, int vSpacing = 3);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(FItems.size()); }
    QLayoutItem* itemAt(int index) const override { return FItems.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (when place) and returns the height they take.
    int Arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> FItems;
    int FHSpacing, FVSpacing;
};

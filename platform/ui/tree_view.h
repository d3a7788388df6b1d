// TreeView and its nodes: keys, parent relationship, texts, images from an image list, colours,
// expanding, selection, and the node index order, shown through a model over the nodes.
#pragma once

#include "control.h"

#include <QHash>
#include <QList>

#include <QModelIndex>
#include <QSet>

class QTreeView;

namespace platform::ui {

class ImageList;
class TreeView;

// Error numbers of the node collection.
constexpr int ErrElementNotFound = 35601; // "Element not found": unknown key, relative or image
constexpr int ErrKeyNotUnique = 35602;    // "Key is not unique in collection"
constexpr int ErrInvalidKey = 35603;      // "Invalid key": a key that is a number
constexpr int ErrImageListNotSet = 35613; // an image asked for while the tree has no image list

// How a new node relates to the relative node given to TreeView::add.
enum Relationship { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

// One node. Owned by its tree; the pointer stays valid until the node (or an ancestor) is removed or
// the tree cleared.
class Node
{
public:
    const QString& key() const { return m_key; }
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // Image keys refer to the tree's image list; "" shows no picture. An unknown key raises 35601.
    const QString& image() const { return m_image; }
    void setImage(const QString& key);
    const QString& expandedImage() const { return m_expandedImage; } // shown while expanded, "" none
    void setExpandedImage(const QString& key);
    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    QColor foreColor() const;
    void setForeColor(const QColor& color);
    QColor backColor() const;
    void setBackColor(const QColor& color);
    bool bold() const { return m_bold; }
    void setBold(bool on);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool on); // raises the tree's onExpand/onCollapse like a user's click
    bool selected() const;
    void setSelected(bool on);
    void ensureVisible(); // expands the ancestors and scrolls to the node

    // 1-based position in the tree's index order (the order nodes were added, closed up on removal).
    int index() const;
    Node* parent() const; // nullptr for a top-level node
    int children() const { return int(m_children.size()); }
    Node* child() const; // first child, nullptr when none
    Node* next() const;  // next sibling
    Node* previous() const;
    Node* firstSibling() const;
    Node* lastSibling() const;
    Node* root() const; // the top-level ancestor
    // Texts from the root down, joined with the tree's path separator ("\").
    QString fullPath() const;
    TreeView* tree() const { return m_tree; }
    // The node in the view's model (for pictures of the tree and clicks in tests).
    QModelIndex modelIndex() const;

private:
    friend class TreeView;
    friend class TreeModel;
    Node(TreeView* tree, Node* parent, const QString& key, const QString& text);
    void changed(); // tells the view that the node looks different
    const QString& shownImage() const;
    TreeView* m_tree;
    Node* m_parent; // the tree's hidden root for top-level nodes
    QList<Node*> m_children;
    int m_row = 0; // position among its siblings
    QString m_key;
    QString m_text;
    QString m_image;
    QString m_expandedImage;
    QString m_tag;
    QColor m_foreColor; // invalid: the tree's own
    QColor m_backColor;
    bool m_bold = false;
    bool m_expanded = false;
};

class TreeModel;

// The tree keeps its nodes itself and shows them through a model that creates nothing per node:
// the view asks only for the rows it draws. Nodes added in a burst (loading a chart) are shown
// together, once control returns to the event loop or the tree is drawn, looked at or used.
class TreeView : public Control
{
    Q_OBJECT
public:
    explicit TreeView(const ControlInit& init);
    ~TreeView() override;

    void setImageList(ImageList* images);
    ImageList* imageList() const { return m_images; }

    // Adds a node; relative nullptr adds a top-level node (relationship is then ignored except for
    // tvwFirst). An empty key is allowed and not indexed. Raises 35602 for a key already used,
    // 35601 for an unknown image.
    Node* add(Node* relative, Relationship relationship, const QString& key, const QString& text,
              const QString& image = {}, const QString& expandedImage = {});
    // The same with the relative given by key; an unknown relative key raises 35601.
    Node* add(const QString& relativeKey, Relationship relationship, const QString& key, const QString& text,
              const QString& image = {}, const QString& expandedImage = {});
    // A top-level node.
    Node* addRoot(const QString& key, const QString& text, const QString& image = {});

    int count() const { return int(m_nodes.size()); }
    // By key (raises 35601 when missing) or 1-based index (raises 35600, index out of bounds).
    Node* node(const QString& key) const;
    Node* node(int index) const;
    Node* find(const QString& key) const;                 // nullptr when missing
    const QList<Node*>& nodes() const { return m_nodes; } // index order
    // Removes a node with its whole subtree.
    void remove(Node* node);
    void remove(const QString& key);
    void clear();

    Node* selectedItem() const { return m_current; }
    void setSelectedItem(Node* node); // nullptr clears the selection

    // Hides selection when the tree has no focus (the classic HideSelection); default false.
    void setHideSelection(bool on);
    void setIndentation(double twips);
    QString pathSeparator() const { return m_pathSeparator; }
    void setPathSeparator(const QString& sep) { m_pathSeparator = sep; }
    // The node at a point in twips within the control, nullptr when none.
    Node* hitTest(double x, double y) const;

    // A node chosen by a click, or by moving the selection with the keyboard.
    std::function<void(Node*)> onNodeClick;
    std::function<void(Node*)> onExpand;
    std::function<void(Node*)> onCollapse;

    QTreeView* treeView() const { return m_view; }
    // Brings the view up to date with the nodes now (it happens by itself before the tree is drawn
    // or used).
    void syncView() const;

protected:
    bool filterEvent(QObject* watched, QEvent* event) override;

private:
    friend class Node;
    friend class TreeModel;
    QPixmap checkedPicture(const QString& key) const;
    // One icon per picture, shared by every node that shows it.
    QIcon iconFor(const QString& key) const;
    mutable QHash<qint64, QIcon> m_icons;
    Node* nodeOf(const QModelIndex& index) const;
    void insertChild(Node* parent, int position, Node* node);
    void structureChanged();
    void applyExpanded(Node* node);
    void applySelection();
    void viewExpanded(const QModelIndex& index, bool on);
    void forget(Node* node, QSet<Node*>& gone);
    QTreeView* m_view;
    TreeModel* m_model;
    ImageList* m_images = nullptr;
    Node* m_root; // hidden: the parent of the top-level nodes
    QList<Node*> m_nodes;
    QHash<QString, Node*> m_byKey;
    Node* m_current = nullptr;
    Node* m_scrollTo = nullptr;
    QString m_pathSeparator = QStringLiteral("\\");
    mutable bool m_stale = false; // nodes added since the view last heard of the structure
    mutable bool m_syncing = false;
    bool m_settingSelection = false;
};

} // namespace platform::ui

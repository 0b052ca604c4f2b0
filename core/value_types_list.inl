// List<E> member definitions; included by core/value_types.h only.

namespace core {

template <typename E>
List<E>& List<E>::operator=(const List& other) {
  if (this != &other) {
    ClearAll();
    CopyFrom(other);
  }
  return *this;
}

template <typename E>
void List<E>::CopyFrom(const List& other) {
  first = last = current = nullptr;
  count = 0;
  index = other.index;
  for (Node* node = other.first; node; node = node->next) {
    Node* copy = new Node{node->element, last, nullptr};
    if (last) {
      last->next = copy;
    } else {
      first = copy;
    }
    last = copy;
    if (node == other.current) {
      current = copy;
    }
    ++count;
  }
}

template <typename E>
typename List<E>::Node* List<E>::Walk(Node* from, int steps, bool forward) const {
  Node* node = from;
  for (int i = 0; i < steps && node; ++i) {
    node = forward ? node->next : node->prev;
  }
  return node;
}

template <typename E>
bool List<E>::PushBack(E element) {
  Node* node = new Node{std::move(element), nullptr, nullptr};
  if (count == 0 || !last) {
    first = last = current = node;
    count = 1;
  } else {
    node->prev = last;
    last->next = node;
    last = current = node;
    ++count;
  }
  index = count - 1;
  return true;
}

template <typename E>
typename List<E>::Node* List<E>::GoTo(int n) {
  if (n == 0) {
    current = first;
    index = 0;
    return first;
  }
  if (n < 0 || n >= count) {
    return current;
  }
  int distance = index > n ? index - n : n - index;
  Node* node =
      (n < distance || !current) ? Walk(first, n, true) : Walk(current, distance, n > index);
  if (!node) {
    return current;
  }
  current = node;
  index = n;
  return node;
}

template <typename E>
bool List<E>::Seek(int n, int origin) {
  Node* node = nullptr;
  int target = 0;
  switch (origin) {
    case 0: {
      if (n == 0) {
        current = first;
        index = 0;
        return true;
      }
      if (n < 0 || n >= count) {
        return false;
      }
      int distance = index > n ? index - n : n - index;
      node = (n < distance || !current) ? Walk(first, n, true) : Walk(current, distance, n > index);
      target = n;
      break;
    }
    case 1:
      if (n == 0) {
        return true;
      }
      if (n < 0 || index + n >= count || !current) {
        return false;
      }
      node = Walk(current, n, true);
      target = index + n;
      break;
    case 2: {
      if (n == 0) {
        current = last;
        index = count - 1;
        return true;
      }
      if (n < 0 || n >= count) {
        return false;
      }
      int fromEnd = count - 1 - index;
      int distance = fromEnd > n ? fromEnd - n : n - fromEnd;
      if (n < distance || !current) {
        node = Walk(last, n, false);
      } else if (n < fromEnd) {
        node = Walk(current, fromEnd - n, true);
      } else {
        node = Walk(current, n - fromEnd, false);
      }
      target = count - 1 - n;
      break;
    }
    default:
      return true;
  }
  if (!node) {
    return false;
  }
  current = node;
  index = target;
  return true;
}

template <typename E>
bool List<E>::RemoveAt(int n, int origin) {
  if (count == 0) {
    return false;
  }
  if (origin >= 0 && origin <= 2 && !Seek(n, origin)) {
    return false;
  }
  Node* node = current;
  if (!node) {
    return false;
  }
  if (node == first && node == last) {
    first = last = current = nullptr;
    count = 0;
    index = -1;
  } else if (node == first) {
    first = node->next;
    first->prev = nullptr;
    current = first;
    --count;
    index = 0;
  } else if (node == last) {
    last = node->prev;
    last->next = nullptr;
    current = last;
    --count;
    --index;
  } else {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    current = node->next;
    --count;
  }
  delete node;
  return true;
}

template <typename E>
void List<E>::ClearAll() {
  while (count > 0 && first) {
    Seek(0, 0);
    RemoveAt(0, 0);
  }
  first = last = current = nullptr;
  count = 0;
  index = -1;
}

}  // namespace core
